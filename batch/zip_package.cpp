/*
 * Reads single parts of a zip archive through libzip and resolves relationship targets to part
 * names. Opening gives either a package that owns the libzip handle or a reason as text; reading
 * looks a part up by name and passes it to the caller's sink in pieces of at most 64 KiB. Target
 * resolution touches no archive: it yields a path from the root without a leading slash, the form
 * in which parts are looked up.
 */
#include "zip_package.h"

#include <zip.h>

#include <utility>
#include <vector>

namespace {

// The longest part name that is taken; those of a workbook are a few dozen bytes.
constexpr std::size_t kPartNameLimit = 255;

std::string reasonOfCode(int code) {
    if (code == ZIP_ER_NOZIP) {
        return "is not a zip archive";
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message is copied into the string before zip_error_fini, which may free the text that
    // zip_error_strerror returned.
    std::string reason = "cannot be opened as a zip archive (";
    reason += zip_error_strerror(&error);
    reason += ")";
    zip_error_fini(&error);
    return reason;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::variant<ZipPackage, std::string> ZipPackage::open(const std::string& file) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        return reasonOfCode(code);
    }
    return ZipPackage(archive);
}

// The source is left with a null handle, so that its destructor does not discard the same archive
// again.
ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)) {}

ZipPackage::~ZipPackage() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

bool ZipPackage::has(std::string_view name) const {
    // The copy into a string supplies the terminating null that libzip needs and a string_view
    // does not promise.
    return zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS) >=
           0;
}

std::optional<std::string> ZipPackage::read(std::string_view name, std::size_t limit,
                                            const Sink& sink) const {
    const zip_int64_t index =
        zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
        return "has no part " + quoted(name);
    }
    const std::string tooLarge = "has a part " + quoted(name) + " that inflates to more than " +
                                 std::to_string(limit >> 20) +
                                 " MiB, far more than a beam schedule; it may be a zip bomb";
    zip_stat_t stat;
    // The declared size only allows an early refusal before anything is inflated; where it is
    // absent or too low, the running total below still enforces the limit.
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
        return tooLarge;
    }
    zip_file_t* part = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (part == nullptr) {
        return "has a part " + quoted(name) + " that cannot be read (" +
               zip_error_strerror(zip_get_error(archive_)) + ")";
    }
    std::optional<std::string> failure;
    std::vector<char> buffer(std::size_t{64} << 10);
    std::size_t total = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(part, buffer.data(), buffer.size());
        if (count < 0) {
            failure = "has a part " + quoted(name) + " whose data is damaged (" +
                      zip_error_strerror(zip_file_get_error(part)) + ")";
            break;
        }
        if (count == 0) {
            break;
        }
        // Counted before the sink is called, so the sink never gets bytes past the limit; a part
        // of exactly `limit` bytes still passes.
        total += static_cast<std::size_t>(count);
        if (total > limit) {
            failure = tooLarge;
            break;
        }
        // A sink that stops early leaves `failure` empty, so the caller sees the same result as
        // after a complete read.
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
            break;
        }
    }
    zip_fclose(part);
    return failure;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

std::optional<std::string> partOfTarget(std::string_view source, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space; a "%" without two hex digits after it stays as
        // it is. Decoding comes before the split, so an escaped dot or slash counts in the path
        // like a plain one.
        if (target[i] == '%' && i + 2 < target.size() && hexDigit(target[i + 1]) >= 0 &&
            hexDigit(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(target[i + 1]) * 16 + hexDigit(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    if (decoded.empty()) {
        return std::nullopt;
    }
    std::string path;
    // From "xl/workbook.xml", the target "worksheets/a.xml" gives "xl/worksheets/a.xml"; a source
    // without a slash gives "/worksheets/a.xml", whose empty first segment is dropped below.
    if (decoded.front() != '/') {
        const std::size_t slash = source.rfind('/');
        path =
            slash == std::string_view::npos ? std::string() : std::string(source.substr(0, slash));
        path += '/';
    }
    path += decoded;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.empty()) {
                return std::nullopt;
            }
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string part;
    for (const std::string& segment : segments) {
        if (!part.empty()) {
            part += '/';
        }
        part += segment;
    }
    if (part.empty() || part.size() > kPartNameLimit) {
        return std::nullopt;
    }
    // Checked after decoding, so "%00" is refused too; it would otherwise cut the name short in a
    // lookup by C string. The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as
    // negative and so as control characters.
    for (const char c : part) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') {
            return std::nullopt;
        }
    }
    return part;
}
