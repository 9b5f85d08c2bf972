@echo off
rem Zamblo's test suite on Windows itself. Runs each test program of this kit in turn, each under
rem a time limit, and prints its summary (with the failures, if any), writes each one's JUnit XML
rem report into results\ beside this file, takes pictures of Zamblo's windows into results\ as
rem well, and prints the total: how many programs passed, and how many ran no test (all their
rem tests skipped themselves). Exit code 0 only if every test program ran, none failed, and the
rem pictures were taken.
rem
rem It runs from any folder (spaces, "!", any letters, a network path), from a command prompt,
rem PowerShell, a scheduler or CI, or by double-click: started from Explorer, whose window closes
rem at the end, it waits for a key first. ZAMBLO_KIT_LIMIT sets each program's time limit in
rem seconds, ZAMBLO_KIT_PROGRAMS which programs run.
setlocal DisableDelayedExpansion
rem Into the kit's folder before anything else, while a "!" in its path is still just a letter;
rem pushd, unlike cd, also enters a network path (\\server\share), through a drive of its own.
rem Whether it did is told by a file the kit always has: Wine's cmd takes pushd for failed
rem either way.
pushd "%~dp0"
if not exist zamblo_watchdog.exe (
    echo run-tests: cannot enter the kit's folder "%~dp0": FAILED
    exit /b 1
)
rem The test programs write their reports through the C runtime's narrow paths, which hold only
rem the letters of the system's code page, and the kit's folder may have others (and a volume
rem may keep no short names for them): the reports are written in a folder of its own in the
rem temporary one, by its short name where it has one, and moved into results\ from there.
rem cmd draws %RANDOM% from the clock's second: two kits started at once try again.
for %%G in ("%TEMP%") do set "temporary=%%~fsG"
set tries=0
:reports
set /a tries+=1
set "reports=%temporary%\zamblo-kit-%RANDOM%"
mkdir "%reports%" 2>nul && goto :reportsMade
if %tries% lss 50 goto :reports
echo run-tests: cannot make a folder for the reports in "%temporary%": FAILED
exit /b 1
:reportsMade
rem Explorer starts a double-clicked script in a form of its own: cmd.exe /c ""<the script>" ",
rem the quoted script and then the space of its empty arguments, in quotes (as do a shortcut and
rem the Run box, whose windows close at the end as well). A console, PowerShell
rem (cmd.exe /c ""<the script>""), a scheduler and CI start it otherwise, and may hold standard
rem input open with no one to press a key: they never wait, nor does anything where CI is set.
rem Only the last three letters are read, so that nothing else of the command line is parsed.
set "ending=%cmdcmdline:~-3%"
set "ending=%ending:"='%"
set waitForKey=
if "%ending%"=="' '" if not defined CI set waitForKey=1
setlocal EnableDelayedExpansion
rem A person's machine may be slow, or busy: each program gets half an hour. CI sets less.
if not defined ZAMBLO_KIT_LIMIT set ZAMBLO_KIT_LIMIT=1800
if not defined ZAMBLO_KIT_PROGRAMS set "ZAMBLO_KIT_PROGRAMS=zamblo_tests zamblo_noversion_tests zamblo_stress_tests zamblo_staged_tests"
if not exist results mkdir results
set total=0
set passed=0
set skipped=0
for %%p in (%ZAMBLO_KIT_PROGRAMS%) do (
    set /a total+=1
    echo === %%p ===
    if exist %%p.exe (
        .\zamblo_watchdog.exe !ZAMBLO_KIT_LIMIT! %%p.exe --gtest_brief=1 "--gtest_output=xml:!reports!\%%p.xml"
        set code=!errorlevel!
        set report=
        if exist "!reports!\%%p.xml" move /y "!reports!\%%p.xml" results\ >nul && set report=1
        if !code! equ 124 (
            echo %%p: FAILED, timed out after !ZAMBLO_KIT_LIMIT! s
        ) else if !code! neq 0 (
            echo %%p: FAILED
        ) else if not defined report (
            echo %%p: FAILED, it wrote no report in "!reports!"
        ) else (
            rem GoogleTest marks each test that ran "completed", each that skipped itself "skipped".
            "%SystemRoot%\System32\find.exe" "result=""completed""" results\%%p.xml >nul
            if errorlevel 2 (
                echo %%p: FAILED, its report cannot be read
            ) else if errorlevel 1 (
                set /a skipped+=1
                echo %%p: skipped, it ran no test
            ) else (
                set /a passed+=1
            )
        )
    ) else (
        echo %%p.exe is missing from the kit: FAILED
    )
)
rd /s /q "!reports!" 2>nul
echo === pictures ===
.\zamblo_watchdog.exe 300 zamblo_screenshots.exe results
set pictures=!errorlevel!
if !pictures! equ 0 (echo results\main-idle.bmp, results\main-counting.bmp, results\about.bmp) else (echo pictures: FAILED, they could not be taken)
echo run-tests: !passed! passed, !skipped! skipped of !total! test programs
set /a failed=total-passed-skipped
set status=1
if !passed! gtr 0 if !failed! equ 0 if !pictures! equ 0 set status=0
popd
if defined waitForKey pause
exit /b %status%
