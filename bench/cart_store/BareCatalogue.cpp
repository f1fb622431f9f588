/*
 * Reads a catalogue file whole into memory and parses it as bracketed sections of key=value pairs.
 * AddAndRewrite appends one cart's section to both the parsed map and the kept text, then writes
 * the whole text to a file beside the original, syncs it and renames it into place. Read must come
 * first, since it sets the path and text that AddAndRewrite writes.
 */
#include "BareCatalogue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Strips spaces and tabs from both ends and a trailing '\r', so CRLF lines lose their carriage
// return.
std::string trimmed(const std::string& text, std::size_t begin, std::size_t end) {
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

bool BareCatalogue::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    m_path = path;
    m_text = content.str();
    m_sections.clear();
    Section* section = nullptr;
    for (std::size_t begin = 0; begin < m_text.size();) {
        std::size_t end = m_text.find('\n', begin);
        if (end == std::string::npos)
            end = m_text.size();
        const std::string line = trimmed(m_text, begin, end);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            // The name runs from after '[' to the first ']', or to the line's end without one:
            // "[12]" gives "12". A repeated header reuses its section, whose pairs accumulate.
            section = &m_sections[line.substr(1, close == std::string::npos ? std::string::npos
                                                                            : close - 1)];
        } else if (const std::size_t equals = line.find('=');
                   section && equals != std::string::npos && line.front() != ';') {
            section->emplace_back(trimmed(line, 0, equals), trimmed(line, equals + 1, line.size()));
        }
        begin = end + 1;
    }
    return true;
}

bool BareCatalogue::AddAndRewrite(const std::string& reference, const std::string& title) {
    // Replaces any existing section of this reference in the map, while the text gains a second
    // copy of it.
    m_sections[reference] = {{"File", reference + ".wav"}, {"Title", title}};
    m_text += "[" + reference + "]\r\nFile=" + reference + ".wav\r\nTitle=" + title + "\r\n";
    const std::string beside = m_path + ".new";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    // Partial writes continue; an error or a zero-byte write stops the loop and leaves done short,
    // so the call returns false.
    while (done < m_text.size()) {
        const ssize_t written = ::write(fd, m_text.data() + done, m_text.size() - done);
        if (written <= 0)
            break;
        done += std::size_t(written);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The rename comes only after a whole write, sync and close, so the catalogue is replaced
    // whole or not at all.
    return done == m_text.size() && synced && closed &&
           std::rename(beside.c_str(), m_path.c_str()) == 0;
}
