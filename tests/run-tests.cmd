@echo off
rem Zamblo's test suite on Windows itself. Runs each test program of this kit in turn and
rem prints its summary (with the failures, if any), writes each one's JUnit XML report into
rem results\ beside this file, takes pictures of Zamblo's windows into results\ as well, and
rem prints the total. Exit code 0 only if every test program ran and passed.
setlocal EnableDelayedExpansion
cd /d "%~dp0"
if not exist results mkdir results
set total=0
set passed=0
for %%p in (zamblo_tests zamblo_noversion_tests zamblo_stress_tests zamblo_staged_tests) do (
    set /a total+=1
    echo === %%p ===
    if exist %%p.exe (
        %%p.exe --gtest_brief=1 --gtest_output=xml:results\%%p.xml
        if !errorlevel! equ 0 (set /a passed+=1) else (echo %%p: FAILED)
    ) else (
        echo %%p.exe is missing from the kit: FAILED
    )
)
echo === pictures ===
zamblo_screenshots.exe results
if !errorlevel! equ 0 (echo results\main-idle.bmp, results\main-counting.bmp, results\about.bmp) else (echo the pictures could not be taken)
echo run-tests: !passed! of !total! test programs passed
if !passed! equ !total! exit /b 0
exit /b 1
