/*
 * Tests the reading and saving of default.txt, and the replacement, draft and clean-up functions
 * declared with them, against a real file system. The fixture puts each test into a scratch
 * directory, and the tests compare file bytes, record bits, error fields and directory listings,
 * since a stray temporary file is as much a failure as a wrong text. Faults that would harm the
 * test process itself, such as resource limits, signals and a change of user, are arranged in
 * forked children that report through a pipe or their exit status. Some steps depend on what came
 * before: a locale probe comes before the save it vouches for, and a child must be ready before it
 * is killed or cleaned up around.
 */
#include "child_process.h"
#include "comma_locale.h"
#include "parameter_file.h"
#include "parameter_test_texts.h"
#include "platform.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using Kind = StorageError::Kind;
using namespace parameter_tests;

// What a failed read must leave behind: values that no test file holds.
const SectionParameters kUntouched = recordOf({-1.25, -2.5, -3.75, -5, -6.25, -7.5, -8.75});

// ASSERT_TRUE ends this helper on failure, not the test that called it; the caller goes on and
// fails at its own checks.
void writeFile(const std::string& bytes) {
    ASSERT_TRUE(writeBytes("default.txt", bytes)) << "could not write the test file";
}

// A file that cannot be read compares as empty text, so a missing file fails an expectation
// instead of throwing.
std::string fileText() {
    return fileBytes().value_or("");
}

// Lists bare names without descending into folders. Names with a leading dot are included, which
// is how temporary files show up. The order is unspecified, so whole-list comparisons are made
// against a single name.
std::vector<std::string> directoryEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// GoogleTest builds a new fixture object for each test, so no file of one test is seen by the
// next. The helpers use ASSERT before they look into an optional, because reading an empty one is
// undefined.
class ParameterFileTest : public ::testing::Test {
protected:
    // Built from the scratch directory and not from the current one, so it holds only while the
    // test stands in scratch_ itself.
    std::string expectedPath() const { return (scratch_.path() / "default.txt").string(); }

    // Saves the values, reads them back into a record that held other values, and says whether
    // every bit came back.
    void expectRoundTrip(const Values& values) {
        // The comparison below is by bits because == would take -0.0 for 0.0 and hide a lost sign.
        ASSERT_EQ(saveData(recordOf(values)), std::nullopt);
        // Starting from values that differ from the test data makes a field that the read skipped
        // stand out.
        SectionParameters read = kUntouched;
        const auto error = bacaData(read);
        // The streamed text is evaluated only when the assertion fails, so error is not
        // dereferenced while it is empty.
        ASSERT_EQ(error, std::nullopt) << error->message() << "\nfile: " << fileText();
        EXPECT_EQ(bitsOf(read), bitsOf(values)) << "file: " << fileText();
    }

    // A refusal is complete when three things hold: the expected kind, the absolute path of the
    // file, and a record with the same bits as before the call.
    void expectRefused(Kind kind) {
        SectionParameters record = kUntouched;
        const auto error = bacaData(record);
        ASSERT_NE(error, std::nullopt);
        EXPECT_EQ(error->kind, kind) << error->message();
        EXPECT_EQ(error->path, expectedPath());
        EXPECT_EQ(bitsOf(record), bitsOf(kUntouched));
    }

    // Held as a member so that it exists before the test body runs and goes after it, also when an
    // ASSERT leaves the body early.
    ScratchDirectory scratch_;
};

TEST_F(ParameterFileTest, SaveWritesExactlyTheTwoLines) {
    struct Case {
        Values values;
        std::string text;
    };
    // The expected texts pin the shortest digits that read back to the same double: 2.5e-3 becomes
    // 0.0025, 1e20 becomes 1e+20, and 0.1 + 0.2 needs all of 0.30000000000000004. Five values
    // stand on the first line and two on the second, both ended by CR LF.
    const Case cases[] = {
        {kBeam, kBeamText},
        {{0.5, -12.25, -0.0, 1e20, kTiniest, 1.0 / 3, 2.5e-3},
         "0.5,-12.25,-0,1e+20,5e-324\r\n0.3333333333333333,0.0025\r\n"},
        {{-kMax, 0, 1e-7, 123456.789, 0.1 + 0.2, 1e16, 4503599627370497},
         "-1.7976931348623157e+308,0,1e-07,123456.789,0.30000000000000004\r\n"
         "1e+16,4503599627370497\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A longer file with surplus lines must give way to exactly the new two lines.
        writeFile("1111111111,2222222222,3333333333\r\n4,5\r\n6,7\r\nsurplus\r\n");
        ASSERT_EQ(saveData(recordOf(c.values)), std::nullopt);
        EXPECT_EQ(fileText(), c.text);
        // Saving the same record over its own text must change nothing, neither appending to the
        // file nor altering a digit.
        ASSERT_EQ(saveData(recordOf(c.values)), std::nullopt);
        EXPECT_EQ(fileText(), c.text);
    }
    // Six saves have run by now; a temporary file left by one of them would be a second entry.
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"default.txt"});
}

TEST_F(ParameterFileTest, RoundTripKeepsEveryBitOfAwkwardValues) {
    // Includes both zeros, both ends of the subnormal range and the largest finite values.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the compiler already rounds it to
    // 9007199254740992, and it is that value which must come back.
    const std::vector<double> awkward = {1.0 / 3,
                                         0.1,
                                         -0.0,
                                         0.0,
                                         kTiniest,
                                         -kTiniest,
                                         kLargestSubnormal,
                                         std::numeric_limits<double>::min(),
                                         kMax,
                                         -kMax,
                                         -273.15,
                                         300,
                                         1e23,
                                         9007199254740993.0,
                                         5e-310,
                                         -1e-5};
    // Every value once in every position, as each line and each field ends differently.
    for (std::size_t start = 0; start < awkward.size(); ++start) {
        Values values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The list is read as a ring. With 16 values, the first one reaches the last position
            // at start 10, since (10 + 6) % 16 is 0.
            values[i] = awkward[(start + i) % awkward.size()];
        }
        expectRoundTrip(values);
    }
}

TEST_F(ParameterFileTest, RoundTripKeepsEveryBitOfRandomValues) {
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    constexpr std::uint64_t kSeed = 20240607;
    std::mt19937_64 random(kSeed);
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    for (int record = 0; record < 430; ++record) {
        Values values{};
        for (double& value : values) {
            do {
                // Random bit patterns spread evenly over the exponents, where a uniform range of
                // numbers would yield almost nothing but large ones. Patterns with all exponent
                // bits set, one in 2048, are infinities or NaNs; a save refuses those, so they are
                // drawn again.
                value = std::bit_cast<double>(random());
            } while (!std::isfinite(value));
        }
        expectRoundTrip(values);
        // A fatal failure in expectRoundTrip returns from the helper alone. Without this check one
        // fault could be reported for up to 430 records.
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;
        }
    }
}

// A number format that uses both marks the file must not contain: the comma as decimal mark and
// the point between thousands. The grouping string holds the byte 3, not the digit, and means
// groups of three, so 1234.5 prints as 1.234,5.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts the locales back however the test ends, for a run of all tests in one process.
struct LocaleRestorer {
    // Copies the global locale when the object is made, so the restorer has to be declared before
    // the test changes anything.
    std::locale previous = std::locale();
    // The C library's locale is set to "C" whatever it was before; the C++ global locale goes back
    // to the saved copy.
    ~LocaleRestorer() {
        std::locale::global(previous);
        std::setlocale(LC_ALL, "C");
    }
};

TEST_F(ParameterFileTest, CommaDecimalStreamLocaleLeavesThePoint) {
    const LocaleRestorer restorer;
    // The locale takes ownership of the facet and deletes it with its last copy, so the bare new
    // needs no delete.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::ostringstream probe;
    // A stream takes the global locale at its construction, so the probe is made after the change.
    // Without it the test could pass merely because the comma locale was not in force.
    probe << 1234.5;
    EXPECT_EQ(probe.str(), "1.234,5") << "the comma locale did not take effect";

    // 1234.5 would show either mark: a comma in place of the point, or a point after the 1.
    ASSERT_EQ(saveData(recordOf({1234.5, 50.25, 402, 450, 982, 0.5, 27.5})), std::nullopt);
    EXPECT_EQ(fileText(), "1234.5,50.25,402,450,982\r\n0.5,27.5\r\n");
    SectionParameters read = kUntouched;
    EXPECT_EQ(bacaData(read), std::nullopt);
    EXPECT_EQ(bitsOf(read), bitsOf(Values{1234.5, 50.25, 402, 450, 982, 0.5, 27.5}));
}

TEST_F(ParameterFileTest, CommaDecimalCLocaleLeavesThePoint) {
    const LocaleRestorer restorer;
    // No setlocale call follows, so the test counts on commaCLocale to leave the locale in force;
    // the printf probe below confirms it.
    const auto name = commaCLocale(scratch_.path());
    if (!name) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be built";
    }
    char probe[32];
    // printf takes its decimal mark from the C library's locale, which the stream test above does
    // not exercise with a real named locale.
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    EXPECT_STREQ(probe, "0,5") << *name << " did not take effect";

    ASSERT_EQ(saveData(recordOf({300.5, 50.25, 402, 450, 982, 0.5, 27.5})), std::nullopt);
    EXPECT_EQ(fileText(), "300.5,50.25,402,450,982\r\n0.5,27.5\r\n");
    SectionParameters read = kUntouched;
    EXPECT_EQ(bacaData(read), std::nullopt);
    EXPECT_EQ(bitsOf(read), bitsOf(Values{300.5, 50.25, 402, 450, 982, 0.5, 27.5}));
}

// The text rule's refusals have their own tests; here, that a refusal read from a file names the
// file and leaves the record as it was.
TEST_F(ParameterFileTest, ReadRefusesMalformedTextAndLeavesTheRecord) {
    struct Case {
        std::string text;
        Kind kind;
    };
    // The cases cover three ways to fail: 3 values where seven are needed, text that is only
    // partly a number, and 1e400, which is well formed but beyond the largest double of about
    // 1.8e308.
    const Case cases[] = {
        {"300,50,402\r\n", Kind::TooFewValues},
        {beamTextWith(3, "12abc"), Kind::NotANumber},
        {beamTextWith(5, "1e400"), Kind::OutOfRange},
        // The record is filled value by value; a fault in the last must not leave the first six.
        {beamTextWith(7, "x"), Kind::NotANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(c.text);
        expectRefused(c.kind);
    }
}

TEST_F(ParameterFileTest, ReadRefusesWhatIsNotARegularFileWithoutBlocking) {
    // A read that blocks ends the test process instead of hanging the suite.
    ::alarm(20);

    // Nothing has been created yet, so this is the plain case of an absent file.
    expectRefused(Kind::Missing);

    // A link whose target does not exist counts as a missing file, although the name default.txt
    // is present in the directory.
    ASSERT_EQ(::symlink("no-such-target", "default.txt"), 0);
    expectRefused(Kind::Missing);
    // Removes the link, not what it points to; the name must be free for the next arrangement.
    std::filesystem::remove("default.txt");

    std::filesystem::create_directory("default.txt");
    expectRefused(Kind::Unreadable);
    std::filesystem::remove("default.txt");

    // Opening a FIFO for reading normally waits for a writer, and there is none here. The refusal
    // therefore has to come without such a wait.
    ASSERT_EQ(::mkfifo("default.txt", 0600), 0);
    expectRefused(Kind::Unreadable);
    std::filesystem::remove("default.txt");

    // Endless if it were read at all.
    std::filesystem::create_symlink("/dev/zero", "default.txt");
    // The link itself leads to something that exists, so the answer depends on the type of the
    // target: a character device is not a regular file.
    expectRefused(Kind::Unreadable);
    std::filesystem::remove("default.txt");

    // Through a link to a regular file the file itself is read.
    std::filesystem::create_directory("elsewhere");
    ASSERT_TRUE(writeBytes("elsewhere/beam.txt", kBeamText));
    std::filesystem::create_symlink("elsewhere/beam.txt", "default.txt");
    // Shows that links as such are not refused: of the three links in this test, the one that ends
    // at a regular file is read.
    SectionParameters read = kUntouched;
    EXPECT_EQ(bacaData(read), std::nullopt);
    EXPECT_EQ(bitsOf(read), bitsOf(kBeam));
    ::alarm(0);
}

TEST_F(ParameterFileTest, ReadLooksOnlyAtTheFirstFourKibibytes) {
    constexpr std::uintmax_t kHuge = std::uintmax_t{64} << 30; // sparse, so no disk is used
    // 26 bytes: 18 for the first line, 2 for its CR LF and 6 for the second, which has no line
    // end. The cases below subtract this length from 4096 to place the seventh value exactly at
    // the limit.
    const std::string beamOnOneLine = "300,50,402,450,982\r\n400,25";
    struct Case {
        const char* name;
        std::string text;
        std::uintmax_t size; // 0: as long as the text
        std::optional<Kind> refusal;
    };
    // The cases around the limit trace as follows. 4070 spaces and the 26 bytes make exactly 4096,
    // and the value 25 is complete because the file ends there. With one more 0 the seventh value
    // is 250, but the first 4096 bytes show 25; it must be refused rather than read as 25. 4090
    // spaces and "1,2,3" reach byte 4095, and since the file runs on to 4104 the answer is
    // TooLarge, not TooFewValues.
    const Case cases[] = {
        {"one endless line", std::string(8192, '1'), kHuge, Kind::TooLarge},
        {"the seven values, then more than can be read", kBeamText, kHuge, std::nullopt},
        {"the seven values after too many blank lines", std::string(4096, '\n') + kBeamText, 0,
         Kind::TooLarge},
        {"surplus lines after the seven values",
         kBeamText + std::string(5000, 'x') + "\r\n" + std::string(5000, 'y'), 0, std::nullopt},
        {"exactly filling the limit", std::string(4096 - beamOnOneLine.size(), ' ') + beamOnOneLine,
         0, std::nullopt},
        {"seventh value ending past the limit",
         std::string(4096 - beamOnOneLine.size(), ' ') + beamOnOneLine + "0\r\n", 0,
         Kind::TooLarge},
        {"fewer than seven values, then more",
         std::string(4090, ' ') + "1,2,3" + std::string(9, ' '), 0, Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        // Growing a file this way fills it with zero bytes. After the beam text they start on a
        // fresh line, behind the seven values, and so do not disturb the reading.
        if (c.size != 0) {
            std::filesystem::resize_file("default.txt", c.size);
        }
        // An empty refusal marks a case that must be read, and such cases all hold the beam's
        // values.
        if (c.refusal) {
            expectRefused(*c.refusal);
        } else {
            SectionParameters read = kUntouched;
            const auto error = bacaData(read);
            ASSERT_EQ(error, std::nullopt) << error->message();
            EXPECT_EQ(bitsOf(read), bitsOf(kBeam));
        }
    }
}

// Guards against a path that is worked out once and kept. With such a path the read in the second
// directory would find the first one's file instead of reporting it missing.
TEST_F(ParameterFileTest, EachCallUsesTheWorkingDirectoryOfTheMoment) {
    const auto one = scratch_.path() / "one";
    const auto two = scratch_.path() / "two";
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(two);
    // Differs from the beam in all seven values, so a read from the wrong directory cannot pass
    // unnoticed.
    const Values other = {1, 2, 3, 4, 5, 6, 7};

    std::filesystem::current_path(one);
    ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
    std::filesystem::current_path(two);
    SectionParameters read = kUntouched;
    const auto missing = bacaData(read);
    ASSERT_NE(missing, std::nullopt);
    EXPECT_EQ(missing->kind, Kind::Missing);
    EXPECT_EQ(missing->path, (two / "default.txt").string());
    ASSERT_EQ(saveData(recordOf(other)), std::nullopt);

    // Going back after the second save shows that it did not touch the first directory's file.
    std::filesystem::current_path(one);
    EXPECT_EQ(bacaData(read), std::nullopt);
    EXPECT_EQ(bitsOf(read), bitsOf(kBeam));
    std::filesystem::current_path(two);
    EXPECT_EQ(bacaData(read), std::nullopt);
    EXPECT_EQ(bitsOf(read), bitsOf(other));
    // The common parent must stay without a file: both saves belonged to the directories entered.
    EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "default.txt"));
}

TEST_F(ParameterFileTest, SaveIntoADirectoryInTheWayFails) {
    std::filesystem::create_directory("default.txt");
    const auto error = saveData(recordOf(kBeam));
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->kind, Kind::NotWritten);
    EXPECT_EQ(error->path, expectedPath());
    EXPECT_FALSE(error->detail.empty());
    // The new file must not have been moved into the directory that bears its name.
    EXPECT_TRUE(std::filesystem::is_empty("default.txt"));
    // The failed save also has to clear away its own temporary file.
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"default.txt"});
}

// How a save made in a child process ended: its message, or the signal that ended the child.
struct ChildSave {
    // "saved" where the save succeeded; empty where the child ended before it could report.
    std::string message;
    // 0 when the child ended by itself.
    int signal = 0;
};

// The arrangement runs in the child only, so that limits, signal actions and user changes stay
// there.
ChildSave saveInAChild(const std::function<void()>& arrange) {
    // The pipe is made before the fork so that both processes hold its ends; each then closes the
    // one it does not use.
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return {"no pipe", 0};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Runs after the fork and before the save, so the parent's later saves are not subject to
        // these limits.
        arrange();
        const auto error = saveData(recordOf({1, 2, 3, 4, 5, 6, 7}));
        const std::string message = error ? error->message() : "saved";
        // The child leaves through _exit, which runs no destructors: its copies of the parent's
        // objects, scratch_ among them, are not torn down a second time. A file-size limit does
        // not hinder this write, as it applies to files and not to pipes.
        const bool told = ::write(pipe[1], message.data(), message.size()) ==
                          static_cast<ssize_t>(message.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    // Reads until the end of the stream, which comes once the child has ended, by itself or by a
    // signal. That needs the parent's own write end closed first; otherwise the read would wait
    // for ever. Waiting for the child comes after the reading, so a full pipe cannot hold it up.
    for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {message, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Lowers the soft limit and keeps the hard one as it was read. A write beyond the limit raises
// SIGXFSZ, or fails with "File too large" where that signal is ignored.
void limitFileSize(rlim_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(ParameterFileTest, SaveFaultsAreToldAndKeepTheOldFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string reason; // empty: the child is ended by signal instead
        int signal = 0;
    };
    // The record saved in the child is "1,2,3,4,5" and "6,7" with their line ends, 16 bytes, so a
    // limit of 8 stops the save halfway through its temporary file. Each reason is the tail of the
    // message that the child must send back.
    const Case cases[] = {
        {"file-size limit, as the program starts",
         [] {
             ::signal(SIGXFSZ, SIG_DFL);
             // Called after the default action is set, so that it is this call, and not something
             // inherited from the test runner, that makes the save fail with a message.
             ignoreFileSizeLimitSignal();
             limitFileSize(8);
         },
         "File too large"},
        // Without the program's start the same limit ends the process: the case above is real.
        {"file-size limit, the signal at its default action",
         [] {
             ::signal(SIGXFSZ, SIG_DFL);
             limitFileSize(8);
         },
         "", SIGXFSZ},
        {"no free descriptor",
         [] {
             // A sanitizer build checks a type by reading the process's maps the first time it
             // meets it; that needs a descriptor, so the type of the reason is met before.
             [[maybe_unused]] const std::string reason = std::generic_category().message(EMFILE);
             rlimit limit{};
             ::getrlimit(RLIMIT_NOFILE, &limit);
             // Descriptors that are already open stay usable under a limit of 0, so the child can
             // still report through the pipe, while opening a new file fails.
             limit.rlim_cur = 0;
             ::setrlimit(RLIMIT_NOFILE, &limit);
         },
         "Too many open files"},
        // In a directory that the saving user may write to, so that only the file's own mode
        // stands against its replacement.
        {"read-only file",
         [] {
             std::filesystem::permissions(".", std::filesystem::perms::all);
             std::filesystem::permissions("default.txt", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
             // Root is not held back by file modes, so the child becomes an ordinary user first.
             // If that fails it exits without a message, and the comparison of messages below
             // reports the case.
             if (::geteuid() == 0 && ::setuid(65534) != 0) {
                 ::_exit(3);
             }
         },
         "the file is read-only (it has no write permission)"},
        // The system lets root write anything; the file's mode still says to keep it.
        {"read-only file, saved by whoever runs the tests (root too)",
         [] {
             std::filesystem::permissions("default.txt", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
         },
         "the file is read-only (it has no write permission)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a complete beam file, the old content that must survive the fault.
        ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
        const ChildSave save = saveInAChild(c.arrange);
        EXPECT_EQ(save.signal, c.signal);
        if (c.signal == 0) {
            EXPECT_EQ(save.message, "Cannot write " + expectedPath() + ": " + c.reason + ".");
        } else {
            // Killed with its temporary file, as by a crash; the next start clears it away.
            removeStaleTemporaryFiles();
        }
        EXPECT_EQ(fileText(), kBeamText);
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"default.txt"});
        // Modes are stored on disk and outlive the child, unlike its limits. Without write
        // permission the next case's first save would be refused.
        std::filesystem::permissions("default.txt", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    }
}

TEST_F(ParameterFileTest, SaveRefusesValuesThatCouldNotBeReadBack) {
    ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
    struct Case {
        Values values;
        int valueNumber;
    };
    // The number told is that of the first value that cannot be stored: in the second case values
    // 4 and 6 are both infinite, and 4 is named.
    const Case cases[] = {
        {{kNaN, 50, 402, 450, 982, 400, 25}, 1},
        {{300, 50, 402, kInf, 982, -kInf, 25}, 4},
        {{300, 50, 402, 450, 982, 400, -kInf}, 7},
    };
    for (const Case& c : cases) {
        const auto error = saveData(recordOf(c.values));
        ASSERT_NE(error, std::nullopt);
        EXPECT_EQ(error->kind, Kind::NotWritten);
        EXPECT_EQ(error->valueNumber, c.valueNumber);
        // The beam saved at the start must still be there whole after each refusal.
        EXPECT_EQ(fileText(), kBeamText);
    }
}

// A child that holds, as a save does while it writes, a temporary file of the given name open
// and locked, until the object ends it.
ChildProcess liveWriter(const std::function<std::string(long)>& nameFor) {
    // The name is built inside the child, so it can carry the child's own process id. Readiness is
    // told only once the file exists and is locked; after that the child sleeps with the file
    // object alive, which keeps the lock.
    return ChildProcess([nameFor](const std::function<void()>& ready) {
        const auto file = platform::createLockedFile(nameFor(::getpid()), std::nullopt);
        if (std::holds_alternative<platform::OpenFile>(file)) {
            ready();
        }
        ::pause();
    });
}

// The id of a process that has ended and been reaped.
long goneProcessId() {
    // Waiting for the child matters: until it is reaped its id still belongs to an existing
    // process entry and would not count as gone. The system may give the id out again later, so it
    // is fetched shortly before use.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Builds names of the form that saves use: for file beam.txt, id 4711 and random part 0a1b the
// result is .beam.txt.rcbeam-4711-0a1b. An empty random part gives the prefix that a given
// process's files share, up to and including the last dash.
std::string temporaryName(const std::string& file, long processId,
                          const std::string& random = "8f3a6c21d4e5b709") {
    return "." + file + ".rcbeam-" + std::to_string(processId) + "-" + random;
}

// A child that saves after its parent has saved names its temporary file by its own id, not the
// parent's: the parent, still running, would otherwise keep a leftover of the child's for a
// minute, or take the child's live file for its own leftover.
TEST_F(ParameterFileTest, ASaveInAForkedChildNamesItsTemporaryFileByTheChild) {
    // This save in the parent comes first on purpose: anything about the process that it
    // remembered would be inherited by the fork, including the parent's id.
    ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
    const ChildSave save = saveInAChild([] {
        ::signal(SIGXFSZ, SIG_DFL);
        // Together with the default signal action this kills the child in the middle of writing,
        // which leaves its temporary file to be looked at.
        limitFileSize(8);
    });
    ASSERT_EQ(save.signal, SIGXFSZ) << "killed while writing, its temporary file left";
    std::vector<std::string> entries = directoryEntries();
    std::erase(entries, "default.txt");
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries.front().starts_with(".default.txt.rcbeam-")) << entries.front();
    // The prefix ends in a dash, so parent id 123 is not confused with a child id such as 1234.
    EXPECT_FALSE(entries.front().starts_with(temporaryName("default.txt", ::getpid(), "")))
        << entries.front();
    // saveInAChild has already reaped the child, so its file belongs to a process that is gone and
    // is removed at once, without waiting for it to age.
    removeStaleTemporaryFiles();
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"default.txt"});
}

TEST_F(ParameterFileTest, LeftoversOfGoneSavesAreRemovedAndLiveOnesKept) {
    ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
    const long gone = goneProcessId();
    // The parent of the test process serves as a running process that is not this one and that
    // holds none of these files.
    const long running = static_cast<long>(::getppid());
    ChildProcess writer = liveWriter([](long self) { return temporaryName("default.txt", self); });
    // Its id may be one of a process that ended; the lock says that it is in use.
    const std::string fromElsewhere = temporaryName("default.txt", gone, "00000000000000e1");
    ChildProcess writerFromElsewhere = liveWriter([&fromElsewhere](long) { return fromElsewhere; });
    // Both locks must be in place before the clean-up runs; otherwise a live file could be taken
    // for a leftover.
    ASSERT_TRUE(writer.ready());
    ASSERT_TRUE(writerFromElsewhere.ready());
    const long writerId = writer.id();

    std::filesystem::create_directory("elsewhere");
    const std::string staleBesideLinkTarget = "elsewhere/" + temporaryName("beam.txt", gone);
    struct Leftover {
        std::string name;
        bool removed;
    };
    // The names to be removed carry the id of a gone process or of this one, which is not saving
    // at the moment. The names to be kept either belong to a running process or do not have the
    // exact form of a temporary file: one lacks the dot and the marker, one ends in xyz, one is an
    // ordinary file.
    const Leftover leftovers[] = {
        {temporaryName("default.txt", gone), true},
        {temporaryName("default.txt", static_cast<long>(::getpid())), true},
        {staleBesideLinkTarget, true},
        // A running process's file that it does not hold (yet): kept while it is young.
        {temporaryName("default.txt", running), false},
        {"default.txt.Ab12Cd", false},
        {".default.txt.rcbeam-" + std::to_string(gone) + "-xyz", false},
        {"notes.txt", false},
    };
    for (const Leftover& leftover : leftovers) {
        ASSERT_TRUE(writeBytes(leftover.name, kBeamText)) << leftover.name;
    }
    // A directory must survive the clean-up even though its name has the form of a temporary file.
    std::filesystem::create_directory(temporaryName("other.txt", gone));
    ASSERT_TRUE(writeBytes("elsewhere/beam.txt", kBeamText));
    // Moves the real file aside so that a link can take the name. From here on default.txt leads
    // into elsewhere, and the leftovers to remove lie in two folders: beside the link and beside
    // the file it points to.
    std::filesystem::rename("default.txt", "default.txt.keep");
    std::filesystem::create_symlink("elsewhere/beam.txt", "default.txt");

    removeStaleTemporaryFiles();
    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(std::filesystem::exists(leftover.name), !leftover.removed) << leftover.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(temporaryName("other.txt", gone)));
    // Files that a live process holds locked stay, whether the id in the name is its own or that
    // of a gone process.
    EXPECT_TRUE(std::filesystem::exists(temporaryName("default.txt", writerId)));
    EXPECT_TRUE(std::filesystem::exists(fromElsewhere));

    // Once its writer has gone, and once a file that nobody holds has aged, each is a leftover.
    ASSERT_TRUE(writer.killed());
    ASSERT_TRUE(writerFromElsewhere.killed());
    // Two minutes is past the age at which an unheld file of a running process stops being kept;
    // before this change of time the same file was spared.
    std::filesystem::last_write_time(temporaryName("default.txt", running),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::minutes(2));
    removeStaleTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(temporaryName("default.txt", writerId)));
    EXPECT_FALSE(std::filesystem::exists(fromElsewhere));
    EXPECT_FALSE(std::filesystem::exists(temporaryName("default.txt", running)));
    // The clean-up has removed names beside the target, but not the target itself.
    EXPECT_EQ(fileBytes("elsewhere/beam.txt"), kBeamText);
}

TEST_F(ParameterFileTest, SaveThroughLinksReplacesTheFileTheyLeadToAndKeepsItsMode) {
    namespace fs = std::filesystem;
    using fs::perms;
    fs::create_directories("data/deeper");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string file; // where the text must arrive
        perms mode;
    };
    // Each arrangement sets up default.txt in a different way, and file says where the bytes must
    // land. In the last case the file does not exist beforehand, so there is no mode to keep, and
    // perms::none turns the check of the mode off.
    const Case cases[] = {
        {"a plain file, wider than the umask lets a new file be",
         [] {
             ASSERT_TRUE(writeBytes("default.txt", "old"));
             // A usual umask such as 022 would cut a newly created file down from this mode, so
             // keeping it takes an explicit change of mode on the replacement.
             fs::permissions("default.txt", perms::all);
         },
         "default.txt", perms::all},
        {"a relative link to a group-readable file",
         [] {
             ASSERT_TRUE(writeBytes("data/beam.txt", "old"));
             fs::permissions("data/beam.txt",
                             perms::owner_read | perms::owner_write | perms::group_read);
             fs::create_symlink("data/beam.txt", "default.txt");
         },
         "data/beam.txt", perms::owner_read | perms::owner_write | perms::group_read},
        {"a chain of links, the last one absolute",
         [this] {
             ASSERT_TRUE(writeBytes("data/deeper/beam.txt", "old"));
             fs::permissions("data/deeper/beam.txt", perms::owner_read | perms::owner_write);
             // The chain is default.txt to data/link to the absolute path of the file, so both
             // kinds of target have to be resolved in turn.
             fs::create_symlink(scratch_.path() / "data/deeper/beam.txt", "data/link");
             fs::create_symlink("data/link", "default.txt");
         },
         "data/deeper/beam.txt", perms::owner_read | perms::owner_write},
        {"a link to no file yet", [] { fs::create_symlink("data/new.txt", "default.txt"); },
         "data/new.txt", perms::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Noted before the save, because renaming a new file over default.txt itself would turn
        // the link into a plain file.
        const bool linked = fs::is_symlink("default.txt");
        ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
        EXPECT_EQ(fileBytes(c.file), kBeamText);
        EXPECT_EQ(fs::is_symlink("default.txt"), linked);
        if (c.mode != perms::none) {
            EXPECT_EQ(fs::status(c.file).permissions(), c.mode);
        }
        // Searches the subfolders too, since the temporary file of a save through a link may lie
        // beside the target and not beside the link.
        for (const auto& entry : fs::recursive_directory_iterator(".")) {
            EXPECT_EQ(entry.path().filename().string().find(".rcbeam-"), std::string::npos)
                << entry.path();
        }
        // Frees the name for the next arrangement. In the first case both calls name the same
        // file; the second then finds nothing, which is no error.
        fs::remove("default.txt");
        fs::remove(c.file);
    }
}

TEST_F(ParameterFileTest, ReplacesFilesByAnyPath) {
    std::filesystem::create_directory("reports");
    const std::string absolute = (scratch_.path() / "reports" / "beam.pdf").string();
    // Both spellings name the same file. The first call of the first round creates it, and the
    // later ones replace it.
    for (const std::string& path : {std::string("reports/beam.pdf"), absolute}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(replaceFileAtomically(path, "%PDF-1.4 first"), std::nullopt);
        EXPECT_EQ(replaceFileAtomically(path, "%PDF-1.4 second"), std::nullopt);
        EXPECT_EQ(fileBytes(absolute), "%PDF-1.4 second");
        // Counts the entries of the folder: the report itself and no temporary file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("reports"),
                                std::filesystem::directory_iterator()),
                  1);
    }
    // In the expected text, missing is the name of the folder. The reason names that folder, not
    // the file that was to be written.
    EXPECT_EQ(replaceFileAtomically("missing/beam.pdf", "x"),
              "the directory missing does not exist");
}

// A file written in pieces replaces the old one only once every piece is in; a piece that
// cannot be written, or a writer that gives up, leaves the old file and no temporary one.
TEST_F(ParameterFileTest, AFileWrittenInPiecesReplacesTheOldOneOnlyWhenWhole) {
    ASSERT_EQ(replaceFileAtomically("beam.pdf", "old"), std::nullopt);
    // Passes on the first failure of the sink, as a writer must: a piece that was not taken has to
    // end the replacement.
    const auto inPieces = [](const ByteSink& sink) -> std::optional<std::string> {
        for (const char* piece : {"%PDF-", "1.4 ", "whole"}) {
            if (auto failure = sink(piece)) {
                return failure;
            }
        }
        return std::nullopt;
    };
    // One piece is accepted before the writer fails with a reason of its own. That reason must
    // reach the caller word for word, and the piece must not reach beam.pdf.
    const auto givesUp = [](const ByteSink& sink) -> std::optional<std::string> {
        (void)sink("%PDF-");
        return "the drawing failed";
    };
    EXPECT_EQ(replaceFileAtomicallyFrom("beam.pdf", givesUp), "the drawing failed");
    EXPECT_EQ(fileBytes("beam.pdf"), "old");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"beam.pdf"});
    EXPECT_EQ(replaceFileAtomicallyFrom("beam.pdf", inPieces), std::nullopt);
    EXPECT_EQ(fileBytes("beam.pdf"), "%PDF-1.4 whole");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"beam.pdf"});

    // A draft beside it has no name: it is read back as written and leaves nothing behind.
    {
        auto made = draftFileBeside("beam.pdf");
        ASSERT_TRUE(std::holds_alternative<DraftFile>(made));
        std::FILE* draft = std::get<DraftFile>(made).get();
        ASSERT_GE(std::fputs("draft", draft), 0);
        // A stream opened for both reading and writing needs a repositioning between the two; this
        // also goes back to the first byte.
        std::rewind(draft);
        char back[8] = {};
        // Asks for 8 bytes and gets the 5 of "draft". The buffer starts as zeros, so the remaining
        // 3 end the string for the comparison below.
        EXPECT_EQ(std::fread(back, 1, sizeof back, draft), 5U);
        EXPECT_STREQ(back, "draft");
        // Checked while the draft is still open, when a file with a name would be listed.
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"beam.pdf"});
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(draftFileBeside("missing/beam.pdf")));
}

// A power cut after a rename can bring back the old file until the directory is synced. The
// saves of default.txt leave that sync for the pause in typing; every other file syncs at once.
TEST_F(ParameterFileTest, DirectorySyncWaitsForTheCallerAfterSavesAndFollowsOtherFiles) {
    // The count runs on for the whole process, so the test compares with its value at the start
    // and not with fixed numbers.
    const long before = platform::directorySyncCount();
    for (int save = 0; save < 3; ++save) {
        ASSERT_EQ(saveData(recordOf(kBeam)), std::nullopt);
    }
    EXPECT_EQ(platform::directorySyncCount(), before) << "no sync on the keystroke's path";
    EXPECT_TRUE(syncSavedDirectory());
    EXPECT_EQ(platform::directorySyncCount(), before + 1) << "one sync for all three saves";
    // The first call has used up the pending sync, so a second one has nothing to do and says so.
    EXPECT_FALSE(syncSavedDirectory());
    EXPECT_EQ(platform::directorySyncCount(), before + 1) << "nothing waits after the sync";

    // A failed save leaves nothing to sync.
    std::filesystem::permissions("default.txt", std::filesystem::perms::owner_read);
    // The file is read-only at this point, so the save is refused before anything is replaced.
    EXPECT_NE(saveData(recordOf(kBeam)), std::nullopt);
    EXPECT_FALSE(syncSavedDirectory());

    EXPECT_EQ(replaceFileAtomically("beam.pdf", "%PDF-1.4"), std::nullopt);
    // Two syncs in all: one asked for by syncSavedDirectory and one made by this replacement. The
    // failed save added none.
    EXPECT_EQ(platform::directorySyncCount(), before + 2) << "a sheet is durable when written";
    std::filesystem::permissions("default.txt", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
}

// Results that come piece by piece replace the old file only on commit, keeping its mode; a
// replacement that ends without one leaves the old file as it was and nothing beside it.
TEST_F(ParameterFileTest, AStreamedReplacementTakesEffectOnlyOnCommit) {
    ASSERT_TRUE(writeBytes("results.csv", "old"));
    std::filesystem::permissions("results.csv", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_read);
    const long before = platform::directorySyncCount();
    {
        auto begun = FileReplacement::begin("results.csv");
        ASSERT_TRUE(std::holds_alternative<FileReplacement>(begun));
        // A reference, because a FileReplacement cannot be copied; the variant keeps owning it
        // until the block ends, after the commit.
        auto& replacement = std::get<FileReplacement>(begun);
        EXPECT_EQ(replacement.write("first "), std::nullopt);
        EXPECT_EQ(replacement.write("second"), std::nullopt);
        EXPECT_EQ(fileBytes("results.csv"), "old") << "nothing shows before the commit";
        // The pieces can already be read under the temporary name, in order and without a gap,
        // while results.csv still shows the old text.
        EXPECT_EQ(fileBytes(replacement.temporaryPath()), "first second");
        EXPECT_EQ(replacement.commit(), std::nullopt);
    }
    EXPECT_EQ(fileBytes("results.csv"), "first second");
    // The mask limits the comparison to the permission bits for owner, group and others.
    EXPECT_EQ(std::filesystem::status("results.csv").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(platform::directorySyncCount(), before + 1) << "durable once committed";
    {
        // This replacement is written to but not committed. Its destructor runs at the end of the
        // block and has to remove the new file.
        auto begun = FileReplacement::begin("results.csv");
        ASSERT_TRUE(std::holds_alternative<FileReplacement>(begun));
        EXPECT_EQ(std::get<FileReplacement>(begun).write("cut short"), std::nullopt);
    }
    EXPECT_EQ(fileBytes("results.csv"), "first second");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"results.csv"});

    std::filesystem::permissions("results.csv", std::filesystem::perms::owner_read);
    // The refusal comes from begin itself, so a long batch run learns of a read-only target before
    // it has produced any results.
    const auto refused = FileReplacement::begin("results.csv");
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "the file is read-only (it has no write permission)");
    // std::get throws if begin did succeed, which fails the test as well.
    EXPECT_EQ(std::get<std::string>(FileReplacement::begin("missing/results.csv")),
              "the directory missing does not exist");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"results.csv"});
}

// The command-line modes end as SIGTERM, SIGINT and SIGHUP say, but first remove the temporary
// file of a replacement that the signal cut short: the old file stays whole, nothing is left.
TEST_F(ParameterFileTest, ATerminationSignalMidReplacementLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(writeBytes("beam.pdf", "%PDF-1.4 old"));
        // The handlers are installed before ready is told, and the parent sends its signal only
        // after that, so the signal cannot meet the default action.
        ChildProcess child([](const std::function<void()>& ready) {
            removeTemporaryFileOnTerminationSignals();
            // Long enough to be caught in the middle of its writing.
            const std::string bytes(std::size_t{256} << 20, 'x');
            ready();
            (void)replaceFileAtomically("beam.pdf", bytes);
        });
        ASSERT_TRUE(child.ready());
        bool writing = false;
        // Up to 20000 looks with at least 100 microseconds between them, so about two seconds or
        // more in all. The loop ends as soon as a second entry appears beside beam.pdf, the sign
        // that the replacement is under way.
        for (int look = 0; look < 20000 && !writing; ++look) {
            writing = directoryEntries().size() > 1;
            if (!writing) {
                ::usleep(100);
            }
        }
        // Without a temporary file in place the signal would prove nothing, so the test stops here
        // instead of passing by luck.
        ASSERT_TRUE(writing) << "the temporary file is there";
        ::kill(child.id(), signal);
        const int status = child.ended();
        // The child must end by the signal itself and not by an ordinary exit, so that whoever
        // started it can see why it stopped.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(fileBytes("beam.pdf"), "%PDF-1.4 old");
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"beam.pdf"});
    }
}

TEST(StorageErrorMessage, IsOneSentenceNamingTheFileAndTheFault) {
    struct Case {
        StorageError error;
        std::string message;
    };
    const std::string path = "/home/x/default.txt";
    // Sets the first three fields by position and the two numbers by name, as a case uses at most
    // one of the numbers.
    const auto error = [&](Kind kind, std::string detail, int valueNumber, int valuesFound) {
        StorageError e{kind, path, std::move(detail)};
        e.valueNumber = valueNumber;
        e.valuesFound = valuesFound;
        return e;
    };
    // The cases cover the forms that depend on the data: no values, 1 value and 6 values are
    // worded differently, and an empty detail turns "is not a number" into "is empty". In the last
    // case valueNumber is 4, but the number appears once, as part of the detail.
    const Case cases[] = {
        {error(Kind::Missing, "", 0, 0), "Cannot read /home/x/default.txt: there is no such file."},
        {error(Kind::Unreadable, "it is a directory, not a regular file", 0, 0),
         "Cannot read /home/x/default.txt: it is a directory, not a regular file."},
        {error(Kind::Unreadable, "Input/output error", 0, 0),
         "Cannot read /home/x/default.txt: Input/output error."},
        {error(Kind::TooLarge, "", 0, 0),
         "Cannot read /home/x/default.txt: the seven values do not fit in its first 4096 bytes."},
        {error(Kind::TooFewValues, "", 0, 0),
         "Cannot read /home/x/default.txt: it holds no values, seven are needed."},
        {error(Kind::TooFewValues, "", 0, 1),
         "Cannot read /home/x/default.txt: it holds 1 value, seven are needed."},
        {error(Kind::TooFewValues, "", 0, 6),
         "Cannot read /home/x/default.txt: it holds 6 values, seven are needed."},
        {error(Kind::NotANumber, "12abc", 3, 0),
         "Cannot read /home/x/default.txt: value 3 (\"12abc\") is not a number."},
        {error(Kind::NotANumber, "", 7, 0), "Cannot read /home/x/default.txt: value 7 is empty."},
        {error(Kind::OutOfRange, "1e400", 5, 0),
         "Cannot read /home/x/default.txt: value 5 (\"1e400\") is too large for a number."},
        {error(Kind::NotWritten, "File too large", 0, 0),
         "Cannot write /home/x/default.txt: File too large."},
        {error(Kind::NotWritten, "value 4 is infinite or not a number", 4, 0),
         "Cannot write /home/x/default.txt: value 4 is infinite or not a number."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message(), c.message);
    }
}

TEST_F(ParameterFileTest, MessagesOfRealFaultsNameTheWorkingDirectory) {
    SectionParameters record = kUntouched;
    // Real faults are used here, where the test above fills in the error by hand; this shows that
    // the reader and the writer supply the path and the detail that the sentence needs.
    writeFile(beamTextWith(3, "12abc"));
    EXPECT_EQ(bacaData(record)->message(),
              "Cannot read " + expectedPath() + ": value 3 (\"12abc\") is not a number.");
    std::filesystem::remove("default.txt");
    std::filesystem::create_directory("default.txt");
    EXPECT_EQ(bacaData(record)->message(),
              "Cannot read " + expectedPath() + ": it is a directory, not a regular file.");
    // The record still holds its finite starting values, as both reads failed, so the save is
    // refused because of the directory and not because of a value.
    EXPECT_EQ(saveData(record)->message(),
              "Cannot write " + expectedPath() + ": it is a directory, not a regular file.");

    // The system would say "No such file or directory" and send the user looking for the file.
    std::filesystem::create_directory("removed");
    // The directory is entered first and removed afterwards, which leaves the process standing in
    // a directory without a path. The messages then give the bare file name, because no absolute
    // one can be formed.
    std::filesystem::current_path("removed");
    std::filesystem::remove(scratch_.path() / "removed");
    EXPECT_EQ(bacaData(record)->message(),
              "Cannot read default.txt: the working directory no longer exists.");
    EXPECT_EQ(saveData(recordOf(kBeam))->message(),
              "Cannot write default.txt: the working directory no longer exists.");
    // Goes back to a directory that exists, so that the test does not end in one that is gone.
    std::filesystem::current_path(scratch_.path());
}

} // namespace
