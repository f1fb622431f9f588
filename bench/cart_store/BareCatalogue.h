#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The reference of the cart-store bench: a catalogue file read and parsed with the standard
// library alone, and rewritten whole with one cart more as a careful program writes a file,
// beside it, synced and renamed into place.
class BareCatalogue {
public:
    using Section = std::vector<std::pair<std::string, std::string>>;

    // False when the file cannot be read.
    bool Read(const std::string& path);
    std::size_t Size() const { return m_sections.size(); }
    // False when the file could not be written whole.
    bool AddAndRewrite(const std::string& reference, const std::string& title);

private:
    std::string m_path;
    std::string m_text;
    std::unordered_map<std::string, Section> m_sections;
};
