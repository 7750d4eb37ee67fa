#include "child_process.h"
#include "parameter_file.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Of different lengths, so that a file holding a mixture or a part of them is told apart.
const SectionParameters kShort = recordOf({300, 50, 402, 450, 982, 400, 25});
const std::string kShortText = "300,50,402,450,982\r\n400,25\r\n";
const SectionParameters kLong = recordOf({1.0 / 3, -0.1, 5e-324, 1.7976931348623157e308,
                                          -2.2250738585072014e-308, 0.30000000000000004, 1e-7});
const std::string kLongText = "0.3333333333333333,-0.1,5e-324,1.7976931348623157e+308,"
                              "-2.2250738585072014e-308\r\n0.30000000000000004,1e-07\r\n";

// A child saving the two records in turn. Given a number of saves, it stops after that many and
// waits for the kill, so that the record it leaves is known whatever the timing; otherwise it
// is ready after its first two saves and goes on saving.
ChildProcess savingChild(int stopAfter = -1) {
    return ChildProcess([stopAfter](const std::function<void()>& ready) {
        for (int saves = 1;; ++saves) {
            if (saveData(saves % 2 == 1 ? kLong : kShort)) {
                ::_exit(1);
            }
            if (stopAfter < 0 ? saves >= 2 : saves == stopAfter) {
                ready();
            }
            if (saves == stopAfter) {
                ::pause();
            }
        }
    });
}

TEST(ParameterFileCrash, SaveKilledAtAnyMomentLeavesACompleteRecord) {
    const ScratchDirectory scratch;
    ASSERT_EQ(saveData(kShort), std::nullopt);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A save takes about half a millisecond here, so kills land all over several saves.
    std::uniform_int_distribution<int> delayMicroseconds(0, 2000);

    // Every tenth round the kill waits for the child to stop after a known save, alternately a
    // long and a short one: both records are seen however the other kills fall.
    int shortSeen = 0;
    int longSeen = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool placed = round % 10 == 0;
        const int stopAfter = placed ? 1 + (round / 10) % 2 : -1;
        ChildProcess child = savingChild(stopAfter);
        ASSERT_TRUE(child.ready()) << "the saving child did not complete its first saves";
        if (!placed) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        }
        ASSERT_TRUE(child.killed()) << "the child ended before the kill: a save failed";

        SectionParameters read{};
        const auto error = bacaData(read);
        ASSERT_EQ(error, std::nullopt) << error->message();
        const std::string bytes = fileBytes().value_or("");
        if (sameBits(read, kShort) && bytes == kShortText) {
            ++shortSeen;
        } else if (sameBits(read, kLong) && bytes == kLongText) {
            ++longSeen;
        } else {
            FAIL() << "the file holds neither record whole: " << bytes;
        }
        if (placed) {
            EXPECT_EQ(bytes, stopAfter == 1 ? kLongText : kShortText);
        }
    }
    EXPECT_GT(shortSeen, 0);
    EXPECT_GT(longSeen, 0);

    // A kill between writing and renaming leaves the temporary file behind; the next start of
    // the program clears every one of them, as their writers are gone.
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            count += entry.path().filename() != "default.txt";
        }
        return count;
    };
    const int left = leftovers();
    removeStaleTemporaryFiles();
    EXPECT_EQ(leftovers(), 0);
    RecordProperty("short_record_seen", shortSeen);
    RecordProperty("long_record_seen", longSeen);
    RecordProperty("leftover_temporary_files", left);
    std::printf("short record %d times, long record %d times, %d temporary files left over\n",
                shortSeen, longSeen, left);
}

} // namespace
