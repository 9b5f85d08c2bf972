@echo off
rem Zamblo's test suite on Windows itself. Runs each test program of this kit in turn, each under
rem a time limit, and prints its summary (with the failures, if any), writes each one's JUnit XML
rem report into results\ beside this file, takes pictures of Zamblo's windows into results\ as
rem well, and prints the total. Exit code 0 only if every test program ran and passed.
rem
rem It runs from any folder (spaces, "!", any letters, a network path), from a command prompt or
rem by double-click; started from Explorer, its window stays open at the end until a key is
rem pressed. ZAMBLO_KIT_LIMIT sets each program's time limit in seconds (default 1800), and
rem ZAMBLO_KIT_PROGRAMS which programs run.
setlocal DisableDelayedExpansion
rem Into the kit's folder before anything else, while a "!" in its path is still just a letter;
rem pushd, unlike cd, also enters a network path (\\server\share), through a drive of its own.
rem By its short name where the volume keeps them: the test programs write their reports through
rem the C runtime's narrow paths, which hold only the letters of the system's code page.
rem Whether it did is told by this script being there: Wine's cmd takes pushd for failed either way.
pushd "%~dps0"
if not exist "%~nx0" (
    echo run-tests: cannot enter the kit's folder "%~dp0": FAILED
    exit /b 1
)
setlocal EnableDelayedExpansion
rem Explorer runs a double-clicked script as "cmd /c"; a command prompt, or CI, does not wait.
set "launch=!cmdcmdline!"
set waitForKey=
if /i not "!launch:/c=!"=="!launch!" if not defined CI set waitForKey=1
if not defined ZAMBLO_KIT_LIMIT set ZAMBLO_KIT_LIMIT=1800
if not defined ZAMBLO_KIT_PROGRAMS set "ZAMBLO_KIT_PROGRAMS=zamblo_tests zamblo_noversion_tests zamblo_stress_tests zamblo_staged_tests"
if not exist results mkdir results
set total=0
set passed=0
for %%p in (%ZAMBLO_KIT_PROGRAMS%) do (
    set /a total+=1
    echo === %%p ===
    if exist %%p.exe (
        zamblo_watchdog.exe !ZAMBLO_KIT_LIMIT! %%p.exe --gtest_brief=1 --gtest_output=xml:results\%%p.xml
        set code=!errorlevel!
        if !code! equ 0 (
            set /a passed+=1
        ) else if !code! equ 124 (
            echo %%p: FAILED, timed out after !ZAMBLO_KIT_LIMIT! s
        ) else (
            echo %%p: FAILED
        )
    ) else (
        echo %%p.exe is missing from the kit: FAILED
    )
)
echo === pictures ===
zamblo_watchdog.exe 300 zamblo_screenshots.exe results
if !errorlevel! equ 0 (echo results\main-idle.bmp, results\main-counting.bmp, results\about.bmp) else (echo the pictures could not be taken)
echo run-tests: !passed! of !total! test programs passed
set status=1
if !total! gtr 0 if !passed! equ !total! set status=0
popd
if defined waitForKey pause
exit /b %status%
