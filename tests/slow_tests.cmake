# The tests known to take more than a few seconds (under the sanitizers or
# qemu-user, on two cores), each with a limit of its own. Every other test
# fails after 60 seconds, so a hang is found within a minute.
set_tests_properties(FaultRuns.GigabyteWinnersFileInFlatMemory PROPERTIES TIMEOUT 600)
set_tests_properties(PlainRecords.PrintWhatTheRecordStepsPrintInTheSamePieces
                     FormatSingleReference.SweepOverEveryExponent
                     PROPERTIES TIMEOUT 300)
set_tests_properties(FaultRuns.StarCountsOfTwoToTheTwentyFourAndAbove
                     PlainRecords.FailedWritesLoseTheSameBytes
                     Driver.StarCountBeyondTwoToTheTwentyFourEndsAfter16777216Stars
                     PROPERTIES TIMEOUT 180)
set_tests_properties(PaneByHand.WindowGrownMidRunEndsWithTheModelsScreen
                     StandingsBinary.EveryAddressSpaceLimitGivesTheOutputOrOutOfMemory
                     PROPERTIES TIMEOUT 300)
