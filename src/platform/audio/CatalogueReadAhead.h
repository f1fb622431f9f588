#pragma once

#include "IPlayoutAudio.h"
#include "IniText.h"
#include "WatchedFile.h"

#include <QHash>
#include <QString>

#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

// What a read of a catalogue file makes of it before its carts are listed.
struct CatalogueText {
    WatchedFile File;
    bool Readable = false;
    IniText Text;
    QHash<QString, QString> Settings; // the store's own, by name key
};

// And with its carts listed.
struct CatalogueContents {
    CatalogueText Read;
    std::vector<CartListing> Carts;
};

// The first read of a catalogue file on a thread of its own, in two steps: the text (with the
// store's settings), then the carts listed from it. Listing is nearly half the read, and a
// question of one cart needs only the text: from the end of the first step until the read is
// taken, the text is read by both threads and written by neither. Its file's stamp is the
// asking thread's alone from then on: the read's thread no longer touches it.
class CatalogueReadAhead {
public:
    using ReadText = std::function<CatalogueText(WatchedFile)>;
    using ListCarts = std::function<std::vector<CartListing>(const IniText&)>;

    CatalogueReadAhead(WatchedFile file, ReadText readText, ListCarts listCarts);
    // Waits for the read's thread.
    ~CatalogueReadAhead();
    CatalogueReadAhead(const CatalogueReadAhead&) = delete;
    CatalogueReadAhead& operator=(const CatalogueReadAhead&) = delete;

    // The text, waited for, while the file still holds it; nothing once another program
    // changed it (take the whole read, then follow the change). One thread asks, the one
    // that takes the read.
    const CatalogueText* TextHeld();
    // Whether the first step is over, its text read or its read failed: TextHeld() no longer
    // waits.
    bool TextRead() const;
    bool Listed() const;
    // The whole read, waited for.
    CatalogueContents Take();
    // Called on the read's thread once the carts are listed, or at once when they are: a
    // thread that waits for nothing learns of it by posting to itself.
    void WhenListed(std::function<void()> listed);
    // The same once the first step is over.
    void WhenTextRead(std::function<void()> read);

private:
    void run(WatchedFile file, const ReadText& readText, const ListCarts& listCarts);
    void readTextStep(WatchedFile file, const ReadText& readText);
    // Sets the step's flag and calls what waits for it.
    void stepDone(bool& done, std::function<void()>& whenDone);
    void whenDone(const bool& done, std::function<void()>& whenDone, std::function<void()> call);

    std::optional<CatalogueText> m_text; // set before m_textRead is
    std::vector<CartListing> m_carts;    // set before m_done is
    std::promise<void> m_textReadPromise;
    std::shared_future<void> m_textRead = m_textReadPromise.get_future().share();
    mutable std::mutex m_stepsGuard;
    bool m_textDone = false;
    std::function<void()> m_whenTextRead;
    bool m_listed = false;
    std::function<void()> m_whenListed;
    std::future<void> m_done; // last: begun once everything it uses is made
};
