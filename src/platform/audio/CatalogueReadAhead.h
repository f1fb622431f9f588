#pragma once

#include "IPlayoutAudio.h"
#include "IniText.h"
#include "WatchedFile.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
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
    // Waits for nothing: a read still going ends on its own thread, lists no carts once its
    // text is read, and tells nobody; a program that ends meanwhile does not wait for it.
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
    // What the read's thread shares with the asking one; it lives as long as either needs it.
    struct State;
    static void run(const std::shared_ptr<State>& state, WatchedFile file, const ReadText& readText,
                    const ListCarts& listCarts);
    // Sets the step's flag and calls what waits for it.
    static void stepDone(State& state, bool State::*done, std::function<void()> State::*whenDone);
    void whenDone(bool State::*done, std::function<void()> State::*whenDone,
                  std::function<void()> call);

    std::shared_ptr<State> m_state;
};
