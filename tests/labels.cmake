# Every test's labels, by what it tests, wherever it lives: `ctest -L log` runs every test of
# the log, whichever program or script holds it. Each entry is LABEL=REGEX, the regular
# expression matched against the test's full name; a test takes every label that matches, and
# one that matches none is labelled "unlabelled", which a test of the suite finds.
set(ZAMBLO_LABELS
    "log=^(LogTest|Endings/|Waits/|Holds/|Faults/|Locales/|LogUnderLoad|StagedFault|Staged/|StagedFlush|StagedFileSystems|EndToEnd\\.(StartAndStop|AFailingLogWrite))"
    "display=^(ElapsedTimes/|CounterFields|Hours/|Timers/|StopwatchWrap|GeometryTest|IntToStr|MainWindowTest\\.(StartsIdle|ShowsTheStopwatch|StartAndStopSwap|Ticks|StopFreezes|Resizing|TheTimeIsFitted|OnlyAChangeOfWidth|AControlsFont|DisplayOpens)|AboutTest\\.TheStopwatchCountsOn)"
    "keys=^(Keys/|Links/|MainWindowTest\\.(Space|Holding|OnlyKeys)|AboutTest\\.(F1|Tab|EachOpening))"
    "about=^(AboutTest|Clicks/|Closers/|Failures/|Links/|Keys/|CarouselTest|RealCarouselTest|CarouselLongRun|Maxims|VersionInfo|Blocks/|Modules/|NoVersionRecord|EndToEnd\\.TheAboutWindow)"
    "accessibility=^(AccessibilityTest|EndToEnd\\.AScreenReader|Schemes/|MainWindowTest\\.(AColourScheme|QuestionMark))"
    "windows=^(ExecutableTest|TestPrograms|Names/|OnDemandLibrary|Forms\\.|FormsWindowTest|HandlerErrorTest|SystemErrorText|UndefinedBehaviour|MainWindowTest\\.(StayOnTop|ItsIcons)|AboutTest\\.(OpensAbove|IsTopmost))"
    "release=^(ReleaseArchive|Release\\.|Signing|ProductSize)"
    "kit=^TestKit\\."
    "lint=^(Workflow|ShellScripts|Sources|TestLabels)\\."
    "runner=^(WineRunner|WineDesktop)\\."
    "bench=^(Verdicts/BenchVerdict|BenchVerdicts|BenchIntervals)\\.")

function(zamblo_label_tests)
    foreach(test ${ARGN})
        set(labels "")
        foreach(entry ${ZAMBLO_LABELS})
            string(FIND "${entry}" "=" at)
            string(SUBSTRING "${entry}" 0 ${at} label)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${entry}" ${at} -1 expression)
            if(test MATCHES "${expression}")
                list(APPEND labels ${label})
            endif()
        endforeach()
        if(NOT labels)
            set(labels unlabelled)
        endif()
        set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endforeach()
endfunction()
