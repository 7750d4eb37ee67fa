#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct zip;

// A zip archive open for reading its parts by name, as an .xlsx or .ods workbook is one. A part
// is inflated piece by piece as it is read, so that what is held does not grow with its size.
class ZipPackage {
public:
    // Takes the part's inflated bytes, piece by piece; false stops the reading.
    using Sink = std::function<bool(std::string_view bytes)>;

    // The archive, or why it cannot be opened, in words that follow "it": "is not a zip
    // archive", for example.
    [[nodiscard]] static std::variant<ZipPackage, std::string> open(const std::string& file);
    ZipPackage(ZipPackage&& other) noexcept;
    ZipPackage& operator=(ZipPackage&&) = delete;
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;
    ~ZipPackage();

    // Whether the archive holds the part; letter case aside, as part names are compared.
    [[nodiscard]] bool has(std::string_view name) const;
    // Hands the part's bytes to sink. Past `limit` inflated bytes, whatever the archive says of
    // the part's size, reading stops with a reason: a zip bomb costs no more than that. The
    // reason, in words that follow "it", also where the part is missing or its data is damaged.
    [[nodiscard]] std::optional<std::string> read(std::string_view name, std::size_t limit,
                                                  const Sink& sink) const;

private:
    explicit ZipPackage(zip* archive) : archive_(archive) {}
    zip* archive_;
};

// The text in double quotes, as a reason about a package names a part or a worksheet.
[[nodiscard]] std::string quoted(std::string_view text);

// The part that a relationship's target names, from the part `source` that the relationship
// belongs to ("" for the package's own): an absolute target from the package's root, a relative
// one from the source's folder, "." and ".." resolved, %-escapes decoded. Nothing where the name
// is not one a part can have: empty, above the root, of more than 255 bytes, or holding a
// control character or a backslash.
[[nodiscard]] std::optional<std::string> partOfTarget(std::string_view source,
                                                      std::string_view target);
