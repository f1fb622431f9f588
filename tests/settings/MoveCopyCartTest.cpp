/*
 * Drives the move/copy cart dialog against a temporary cart store holding carts 100, 101 and 200.
 * Message boxes go to a scripted presenter, and the host's rights check, copy hook and hot-key
 * handler are lambdas that record their calls. Each test fills the source and destination boxes,
 * presses OK or types keys, then checks the boxes shown, the dialog's result and tag, the requests
 * sent to RecordingHost, and the catalogue and audio left on disk. Refusal tests also check that
 * the catalogue bytes are unchanged and that the dialog keeps its host for another try.
 */
#include "AudioTestFiles.h"
#include "CatalogueReads.h"
#include "FileSizeLimit.h"
#include "ICartUpdateRequest.h"
#include "MessageBox.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "cPlayers.h"
#include "frmMoveCopyCart.h"
#include "uHDItem.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Holds one refresh or jump request as the dialog sent it. The defaulted equality lets whole
// vectors of requests be compared in one expectation.
struct UpdateRequest {
    int Action;
    QString Cart;
    bool operator==(const UpdateRequest&) const = default;
};

class RecordingHost : public ICartUpdateRequest {
public:
    // Records each request in arrival order. The extra text and flag arguments must arrive empty
    // and false, so a dialog that starts filling them fails here.
    void CartUpdateRequest(int action, QString& cart, QString& text1, QString& text2,
                           bool& flag) override {
        EXPECT_TRUE(text1.isEmpty() && text2.isEmpty() && !flag);
        requests.push_back({action, cart});
    }
    std::vector<UpdateRequest> requests;
};

// Reads a whole file, giving an empty array when it can't be opened, so a missing file compares
// unequal to real audio instead of stopping the test.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MoveCopyCartTest : public ::testing::Test {
protected:
    // Three carts are imported before each test. Carts 100 and 101 block the search for the next
    // empty cart, which gives 102, and cart 200 is an occupied destination.
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        ASSERT_TRUE(importCart("100", 0.5, "Morning Jingle"));
        ASSERT_TRUE(importCart("101", 0.3, "Station Ident"));
        ASSERT_TRUE(importCart("200", 0.4, "Old Advert"));
        // Records each box. Scripted answers are used first, in order; once they run out, a Yes/No
        // box gets Yes and any other box gets Ok, so tests that script nothing pass straight
        // through every confirmation. setPresenter hands back the previous presenter, which
        // TearDown restores.
        m_previousPresenter = MessageBox::setPresenter([this](const MessageBox::Request& request) {
            shown.push_back(request);
            if (answers.empty())
                return request.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes
                                                                     : MessageBox::Answer::Ok;
            const MessageBox::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override { MessageBox::setPresenter(m_previousPresenter); }

    // Writes a silent WAV of the given length beside the store and imports it as that cart, then
    // sets the title and stores the record again. A false result at any step fails SetUp through
    // its ASSERT.
    bool importCart(const QString& reference, double seconds, const QString& title) {
        const QString wav = AudioTestFiles::WriteWav(m_carts.Folder() + QStringLiteral("/in-") +
                                                         reference + QStringLiteral(".wav"),
                                                     seconds);
        cCartStore& store = m_carts.Store();
        if (!store.ImportFile(reference, wav))
            return false;
        HDItemPtr item = store.GetItem(reference);
        item->SetTitle(title);
        return store.StoreItem(reference, *item);
    }

    // CanEditCart logs each cart it is asked about, adding "!" when the dialog wants a refusal
    // shown, and refuses the carts in refusedCarts. The copy hook asks its question only when
    // hookMessage is non-empty. Hot keys are logged and count as handled only when Ctrl is held.
    frmMoveCopyCart::Host host() {
        frmMoveCopyCart::Host h;
        h.Store = &m_carts.Store();
        h.Players = m_players.get();
        h.CanEditCart = [this](const QString& cart, bool showMessage) {
            rightsAsked.push_back(cart + (showMessage ? QStringLiteral("!") : QString()));
            return !refusedCarts.contains(cart);
        };
        h.CheckCartCopyHook = [this](const QString&, QString& message) {
            message = hookMessage;
            return !hookMessage.isEmpty();
        };
        h.ProcessGlobalHotKey = [this](const QKeyEvent& key) {
            hotKeys.push_back(key.key());
            return key.modifiers().testFlag(Qt::ControlModifier);
        };
        return h;
    }

    // UpdateRequestForm is set after construction, so tests can watch the dialog clear it when it
    // closes and keep it while it stays open.
    std::unique_ptr<frmMoveCopyCart> dialog(const QString& source, const QString& destination,
                                            bool move) {
        auto form = std::make_unique<frmMoveCopyCart>(host());
        form->SourceBox()->setText(source);
        form->DestinationBox()->setText(destination);
        form->SetMoveMode(move);
        form->UpdateRequestForm = &updates;
        return form;
    }

    QString audioOf(const QString& cart) { return m_carts.Store().CartFileName(cart); }
    QString titleOf(const QString& cart) {
        const HDItemPtr item = m_carts.Store().GetItem(cart);
        return item ? item->Title() : QString();
    }
    QStringList texts() const {
        QStringList result;
        for (const auto& request : shown)
            result << request.text;
        return result;
    }
    // Replaces the player set with two silent players and cues the cart in player 1, so the dialog
    // sees that cart as playing. host() reads m_players when it builds the dialog, so call this
    // before dialog().
    void loadIntoPlayer(const QString& cart) {
        m_players = std::make_unique<cPlayers>(2, cAudioEngine::OutputMode::Silent);
        ASSERT_TRUE(m_players->Player(1)->Cue(m_carts.Store().GetItem(cart), false));
    }

    TemporaryCartStore m_carts;
    std::unique_ptr<cPlayers> m_players;
    MessageBox::Presenter m_previousPresenter;
    std::vector<MessageBox::Request> shown;
    std::deque<MessageBox::Answer> answers;
    QSet<QString> refusedCarts;
    QStringList rightsAsked;
    QString hookMessage;
    std::vector<int> hotKeys;
    RecordingHost updates;
};

TEST_F(MoveCopyCartTest, CopyDuplicatesRecordAndAudioAndRefreshesTheDestination) {
    const QByteArray audio = contentOf(audioOf("100"));
    auto form = dialog("100", "150", false);
    form->cmdOK_Click();

    ASSERT_EQ(texts(), QStringList{"Do you definitely want to COPY \nCart 100 to Cart 150"});
    EXPECT_EQ(shown[0].icon, MessageBox::Icon::Question);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->Tag(), "150");
    EXPECT_EQ(titleOf("150"), "Morning Jingle");
    EXPECT_EQ(titleOf("100"), "Morning Jingle");
    // The paths differ but the bytes match: the copy made an audio file of its own instead of
    // sharing the source's.
    EXPECT_NE(audioOf("150"), audioOf("100"));
    EXPECT_EQ(contentOf(audioOf("150")), audio);
    EXPECT_EQ(contentOf(audioOf("100")), audio);
    EXPECT_EQ(updates.requests,
              (std::vector<UpdateRequest>{{ICartUpdateRequest::kRefreshCart, "150"}}));
    // Once accepted, the dialog lets go of the host it was sending requests to.
    EXPECT_EQ(form->UpdateRequestForm, nullptr);
}

TEST_F(MoveCopyCartTest, MoveRenamesAudioAndRecordAndRefreshesBothCarts) {
    const QByteArray audio = contentOf(audioOf("100"));
    const QString oldFile = audioOf("100");
    auto form = dialog("100", "200", true);
    form->cmdOK_Click();

    // Moving into occupied cart 200 asks two questions, the move itself and then replacing Old
    // Advert, and the default presenter answers Yes to both. If the move fails, the joined box
    // texts show where it stopped.
    ASSERT_EQ(form->result(), QDialog::Accepted) << texts().join(" | ").toStdString();
    EXPECT_EQ(texts(), (QStringList{"Do you definitely want to MOVE \nCart 100 to Cart 200",
                                    "Cart 200 already holds 'Old Advert'.\nDo you want to "
                                    "replace it?"}));
    EXPECT_EQ(titleOf("200"), "Morning Jingle");
    EXPECT_EQ(m_carts.Store().GetItem("100"), nullptr);
    EXPECT_FALSE(QFile::exists(oldFile));
    EXPECT_EQ(contentOf(audioOf("200")), audio);
    EXPECT_EQ(updates.requests,
              (std::vector<UpdateRequest>{{ICartUpdateRequest::kRefreshCart, "100"},
                                          {ICartUpdateRequest::kRefreshCart, "200"}}));
    // Rights are checked on the destination first and then on the source, which a move also
    // changes; both checks ask for the refusal to be shown.
    EXPECT_EQ(rightsAsked, (QStringList{"200!", "100!"}));
}

// Describes one way OK is refused before anything changes. playing and refused stay empty when a
// case needs no cued player and no rights refusal.
struct Refusal {
    const char* name;
    QString source;
    QString destination;
    bool move;
    QString playing; // cart loaded in a player
    QString refused; // cart the user may not edit
    QString message; // the dialog's own message; empty when the rights check warned
    MessageBox::Icon icon;
};

class MoveCopyCartRefusalTest : public MoveCopyCartTest,
                                public ::testing::WithParamInterface<Refusal> {};

// The catalogue bytes are taken before OK, so any change to the store's records shows up as a
// difference.
TEST_P(MoveCopyCartRefusalTest, StopsWithItsMessageAndChangesNothing) {
    const Refusal& refusal = GetParam();
    if (!refusal.playing.isEmpty())
        loadIntoPlayer(refusal.playing);
    if (!refusal.refused.isEmpty())
        refusedCarts.insert(refusal.refused);
    const QByteArray catalogue = contentOf(m_carts.Store().CataloguePath());
    auto form = dialog(refusal.source, refusal.destination, refusal.move);
    form->cmdOK_Click();

    // With no message, the refusal came from the fake CanEditCart, which shows nothing itself, so
    // no box is expected.
    if (refusal.message.isEmpty()) {
        EXPECT_TRUE(shown.empty());
    } else {
        ASSERT_EQ(texts(), QStringList{refusal.message});
        EXPECT_EQ(shown[0].icon, refusal.icon);
    }
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->Tag().isEmpty());
    EXPECT_TRUE(updates.requests.empty());
    EXPECT_EQ(form->UpdateRequestForm, &updates); // the dialog stays open for another try
    EXPECT_EQ(contentOf(m_carts.Store().CataloguePath()), catalogue);
}

const auto kExclamation = MessageBox::Icon::Exclamation;
// "abc" and 0 fall outside 1 to 99999. " 100 " and "00100" still count as cart 100, so carts are
// compared by number after trimming, not by raw text.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MoveCopyCartRefusalTest,
    ::testing::Values(
        Refusal{"SourceNotACart",
                "abc",
                "150",
                false,
                {},
                {},
                "The Original Cart must be from 1 to 99999",
                kExclamation},
        Refusal{"SourceBelowRange",
                "0",
                "150",
                false,
                {},
                {},
                "The Original Cart must be from 1 to 99999",
                kExclamation},
        Refusal{"DestinationBelowRange",
                "100",
                "0",
                false,
                {},
                {},
                "The Destination Cart must be from 1 to 99999",
                kExclamation},
        Refusal{"DestinationNotEditable", "100", "150", false, {}, "150", {}, kExclamation},
        Refusal{"SourceNotEditableForMove", "100", "150", true, {}, "100", {}, kExclamation},
        Refusal{"MoveFromAPlayer",
                "100",
                "150",
                true,
                "100",
                {},
                "The Original Cart is currently in a player - you must wait for it to finish "
                "before it can be moved",
                kExclamation},
        Refusal{"CopyOntoAPlayer",
                "100",
                "200",
                false,
                "200",
                {},
                "The Destination Cart is currently in a player - you must wait for it to finish "
                "before it can be overwritten",
                kExclamation},
        Refusal{"OntoItself",
                "100",
                " 100 ",
                true,
                {},
                {},
                "You cannot copy an item onto itself",
                MessageBox::Icon::Information},
        Refusal{"OntoItselfWithLeadingZeros",
                "00100",
                "100",
                false,
                {},
                {},
                "You cannot copy an item onto itself",
                MessageBox::Icon::Information}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Only a move refuses a playing source, as the MoveFromAPlayer case shows. A copy leaves the
// source in place, so it goes ahead.
TEST_F(MoveCopyCartTest, CopyFromACartInAPlayerIsAllowed) {
    loadIntoPlayer("100");
    auto form = dialog("100", "150", false);
    form->cmdOK_Click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(titleOf("150"), "Morning Jingle");
}

// Each case answers No at a different question. With no hook, only the final confirmation is
// asked. With a hook, its question comes first with No as the default button, and answering Yes
// there leads on to the final confirmation. Every No leaves cart 100 intact and cart 150 absent.
TEST_F(MoveCopyCartTest, AnsweringNoToAQuestionStops) {
    struct Case {
        QString hook;
        std::deque<MessageBox::Answer> answers;
        QStringList questions;
    };
    // The expected hooked text is the hook's message followed by a blank line and the move
    // question, which is the box the dialog builds around that message.
    const QString last = "Do you definitely want to MOVE \nCart 100 to Cart 150";
    const QString hooked = "Cart 100 is in tonight's log\n\nAre you sure you want to move it?";
    for (const Case& c : {Case{{}, {MessageBox::Answer::No}, {last}},
                          Case{"Cart 100 is in tonight's log", {MessageBox::Answer::No}, {hooked}},
                          Case{"Cart 100 is in tonight's log",
                               {MessageBox::Answer::Yes, MessageBox::Answer::No},
                               {hooked, last}}}) {
        shown.clear();
        hookMessage = c.hook;
        answers = c.answers;
        auto form = dialog("100", "150", true);
        form->cmdOK_Click();
        EXPECT_EQ(texts(), c.questions);
        if (!c.hook.isEmpty()) {
            EXPECT_EQ(shown[0].defaultButton, MessageBox::Answer::No);
        }
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(titleOf("100"), "Morning Jingle");
        EXPECT_EQ(m_carts.Store().GetItem("150"), nullptr);
    }
}

// DontAskForConfirmation skips only the dialog's own question; the hook's question still shows.
// The flag reads false afterwards, so it covers a single OK.
TEST_F(MoveCopyCartTest, WithoutConfirmationOnlyTheHooksQuestionIsAsked) {
    hookMessage = "Cart 100 is in tonight's log";
    auto form = dialog("100", "150", true);
    form->DontAskForConfirmation = true;
    form->cmdOK_Click();
    EXPECT_EQ(texts(),
              QStringList{"Cart 100 is in tonight's log\n\nAre you sure you want to move it?"});
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->DontAskForConfirmation);
}

// With JumpToDestinationOnMove set, one jump to the destination replaces every refresh, for copy
// and move alike. The move pass moves cart 150, which the copy pass made, and the flag resets
// after each pass.
TEST_F(MoveCopyCartTest, JumpToDestinationReplacesTheRefreshes) {
    for (const bool move : {false, true}) {
        updates.requests.clear();
        auto form = dialog(move ? "150" : "100", move ? "160" : "150", move);
        form->JumpToDestinationOnMove = true;
        form->cmdOK_Click();
        ASSERT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(updates.requests, (std::vector<UpdateRequest>{
                                        {ICartUpdateRequest::kJumpToCart, move ? "160" : "150"}}));
        EXPECT_FALSE(form->JumpToDestinationOnMove);
    }
}

// A full disk stops the copy of the audio, or the catalogue's rewrite after it: either way
// both carts keep their records and their audio.
TEST_F(MoveCopyCartTest, AFailedStepLosesNothing) {
    // limit is the byte cap given to FileSizeLimit. In the audio cases the cap stops the audio
    // copy. In the catalogue case the audio fits but the padded catalogue does not, so the failure
    // falls on the catalogue rewrite.
    struct Case {
        const char* name;
        bool move;
        qint64 limit;
        bool bigCatalogue;
    };
    for (const Case& c :
         {Case{"copy, audio", false, 20000, false}, Case{"move, audio", true, 20000, false},
          Case{"move, catalogue", true, 400000, true}}) {
        SCOPED_TRACE(c.name);
        if (c.bigCatalogue) {
            // A catalogue larger than the disk takes, beside audio that it does take.
            QFile file(m_carts.Store().CataloguePath());
            ASSERT_TRUE(file.open(QIODevice::Append));
            // Appends one record carrying 500 notes of 1000 bytes each, roughly 500 KB, which
            // takes the catalogue past the 400000 cap; the ASSERT_GT below checks this.
            file.write("[9000]\r\nFile=9000.wav\r\n");
            for (int n = 0; n < 500; ++n)
                file.write("Note" + QByteArray::number(n) + "=" + QByteArray(1000, 'x') + "\r\n");
        }
        const QByteArray catalogue = contentOf(m_carts.Store().CataloguePath());
        const QByteArray sourceAudio = contentOf(audioOf("100"));
        const QByteArray destinationAudio = contentOf(audioOf("200"));
        if (c.bigCatalogue) {
            ASSERT_GT(catalogue.size(), c.limit);
        }
        auto form = dialog("100", "200", c.move);
        {
            // The cap lasts only for this block, so the reads that follow are not limited.
            FileSizeLimit nearlyFull(c.limit);
            form->cmdOK_Click();
        }
        EXPECT_NE(form->result(), QDialog::Accepted);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().icon, MessageBox::Icon::Exclamation);
        EXPECT_TRUE(shown.back().text.startsWith(
            "Cart 100 could not go to cart 200, both are left as they were: "))
            << shown.back().text.toStdString();
        EXPECT_TRUE(updates.requests.empty());
        EXPECT_EQ(contentOf(m_carts.Store().CataloguePath()), catalogue);
        EXPECT_EQ(titleOf("100"), "Morning Jingle");
        EXPECT_EQ(titleOf("200"), "Old Advert");
        EXPECT_EQ(contentOf(audioOf("100")), sourceAudio);
        EXPECT_EQ(contentOf(audioOf("200")), destinationAudio);
        // Counting the files catches a half-written copy left under a name that no cart uses.
        EXPECT_EQ(QDir(m_carts.Store().AudioFolder()).entryList(QDir::Files).size(),
                  4); // the catalogue and three carts' audio, nothing left beside them
    }
}

// Cart 0009's audio is a link to cart 0001's file, as a take kept once: a move of 0001, or a
// copy onto it, would leave 0009 a dangling link. The store refuses, the box says why naming
// cart 0009, and the dialog stays open with nothing changed.
TEST_F(MoveCopyCartTest, AChangeThatWouldSilenceAnotherCartIsRefusedInABoxNamingIt) {
    // Adds cart 0001 and a linked cart 0009 that shares its audio, on top of SetUp's carts. Both a
    // move from 0001 and a copy onto it must be refused, and neither may create cart 0150.
    ASSERT_TRUE(importCart("0001", 0.2, "Kept once"));
    ASSERT_TRUE(m_carts.AddLinkedCart("0009", "0001"));
    struct Case {
        const char* name;
        QString source;
        QString destination;
        bool move;
    };
    for (const Case& c : {Case{"move of 0001", "0001", "0150", true},
                          Case{"copy onto 0001", "100", "0001", false}}) {
        SCOPED_TRACE(c.name);
        shown.clear();
        const QByteArray catalogue = contentOf(m_carts.Store().CataloguePath());
        const QByteArray audio = contentOf(audioOf("0001"));
        auto form = dialog(c.source, c.destination, c.move);
        form->cmdOK_Click();

        ASSERT_FALSE(shown.empty());
        const MessageBox::Request& box = shown.back();
        EXPECT_EQ(box.icon, MessageBox::Icon::Exclamation);
        EXPECT_EQ(box.buttons, MessageBox::Buttons::Ok);
        // Only part of the text is matched, so the test pins the naming of cart 0009 without
        // fixing the box's full wording.
        EXPECT_TRUE(box.text.contains("is also the audio of cart 0009")) << box.text.toStdString();
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_TRUE(form->Tag().isEmpty());
        EXPECT_TRUE(updates.requests.empty());
        EXPECT_EQ(form->UpdateRequestForm, &updates); // still open for another try
        EXPECT_EQ(contentOf(m_carts.Store().CataloguePath()), catalogue);
        EXPECT_EQ(contentOf(audioOf("0001")), audio);
        EXPECT_EQ(contentOf(audioOf("0009")), audio);
        EXPECT_EQ(titleOf("0001"), "Kept once");
        EXPECT_EQ(m_carts.Store().GetItem("0150"), nullptr);
    }
}

// Declining the store's own question to replace the destination is the operator's choice: no
// box follows it.
TEST_F(MoveCopyCartTest, DecliningTheReplacementShowsNoFailure) {
    // Yes goes to the copy question and No to the store's replace question. Exactly those two
    // boxes appear, with no failure box after them, and cart 200 keeps its title.
    answers = {MessageBox::Answer::Yes, MessageBox::Answer::No};
    auto form = dialog("100", "200", false);
    form->cmdOK_Click();
    EXPECT_EQ(texts(), (QStringList{"Do you definitely want to COPY \nCart 100 to Cart 200",
                                    "Cart 200 already holds 'Old Advert'.\nDo you want to "
                                    "replace it?"}));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(titleOf("200"), "Old Advert");
}

// In the source box, "m" and "c" switch the mode without being typed into it, and "n" fills the
// destination with the first free cart from 99 onward. Ctrl+P reaches the host's hot-key handler,
// which reports it handled, and the destination text stays as it was.
TEST_F(MoveCopyCartTest, KeysChooseTheActionAndTheNextEmptyCart) {
    auto form = dialog("", "99", false);
    form->show();
    form->SourceBox()->setFocus();
    QTest::keyClicks(form->SourceBox(), "1m0");
    EXPECT_EQ(form->SourceBox()->text(), "10");
    EXPECT_TRUE(form->MoveMode());
    QTest::keyClicks(form->SourceBox(), "c");
    EXPECT_FALSE(form->MoveMode());
    QTest::keyClicks(form->SourceBox(), "n");
    EXPECT_EQ(form->DestinationBox()->text(), "102"); // 100 and 101 hold carts
    EXPECT_EQ(form->SourceBox()->text(), "10");

    hotKeys.clear();
    form->DestinationBox()->setFocus();
    QTest::keyClick(form->DestinationBox(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_FALSE(hotKeys.empty());
    EXPECT_EQ(hotKeys.back(), Qt::Key_P);
    EXPECT_EQ(form->DestinationBox()->text(), "102");
    EXPECT_EQ(form->DestinationBox()->maxLength(), 5); // as many digits as cart 99999
}

// A station's store of 10,000 carts answers "Next cart" from memory: the catalogue, read when the
// dialog first looked a cart up, is not read again.
TEST_F(MoveCopyCartTest, NextCartPastTenThousandCartsDoesNotReadTheCatalogueAgain) {
    // waitUntilSettled lets the catalogue write finish before the dialog opens and reads it. "Next
    // cart" from 999 and from 5000 both give 11000, the first free cart past the added records.
    ASSERT_TRUE(m_carts.AddCatalogueRecords(1000, 10000));
    TestFiles::waitUntilSettled(m_carts.Store().CataloguePath());
    auto form = dialog("100", "999", false);
    ASSERT_NE(form->SourceDisplay()->Item(), nullptr);

    // The read counter is created only after the source lookup, so the read that lookup made is
    // not counted.
    const CatalogueReads reads;
    form->cmdNextCart_Click();
    EXPECT_EQ(form->DestinationBox()->text(), "11000");
    form->DestinationBox()->setText("5000");
    form->cmdNextCart_Click();
    EXPECT_EQ(form->DestinationBox()->text(), "11000");
    EXPECT_EQ(reads.Count(), 0);
}

// A user with preferences {true, "99"} gets a destination filled in at start, the first free cart
// from 99, and pictures in both displays. Without a user, the destination stays empty and pictures
// are off.
TEST_F(MoveCopyCartTest, AUsersPreferencesChooseTheDestination) {
    frmMoveCopyCart::Host withUser = host();
    withUser.User = frmMoveCopyCart::UserPreferences{true, "99"};
    frmMoveCopyCart form(withUser);
    EXPECT_EQ(form.DestinationBox()->text(), "102");
    EXPECT_TRUE(form.SourceDisplay()->PictureDisplay());
    EXPECT_TRUE(form.DestinationDisplay()->PictureDisplay());

    frmMoveCopyCart withoutUser(host());
    EXPECT_TRUE(withoutUser.DestinationBox()->text().isEmpty());
    EXPECT_FALSE(withoutUser.DestinationDisplay()->PictureDisplay());
}

// A personal range that starts beyond the store's carts is shown whole and refused at OK, never
// cut to a cart of someone else's area (100000 is not cart 10000).
TEST_F(MoveCopyCartTest, ARangeStartLongerThanTheBoxIsShownWholeAndRefused) {
    // "100000" has six digits, one more than the box's five-digit limit. The box still shows it
    // whole, OK refuses it as out of range, and afterwards no cart 10000 exists.
    frmMoveCopyCart::Host withUser = host();
    withUser.User = frmMoveCopyCart::UserPreferences{true, "100000"};
    frmMoveCopyCart form(withUser);
    EXPECT_EQ(form.DestinationBox()->text(), "100000");
    form.SourceBox()->setText("100");
    form.cmdOK_Click();
    EXPECT_EQ(texts(), QStringList{"The Destination Cart must be from 1 to 99999"});
    EXPECT_FALSE(m_carts.Store().GetItem("10000", 3)) << "nothing copied";
}

TEST_F(MoveCopyCartTest, TheDisplaysShowTheTypedCarts) {
    // The displays follow the typed text: an empty destination shows no item, and " 200 " is
    // trimmed to find cart 200.
    auto form = dialog("100", "", false);
    ASSERT_NE(form->SourceDisplay()->Item(), nullptr);
    EXPECT_EQ(form->SourceDisplay()->Item()->Title(), "Morning Jingle");
    EXPECT_EQ(form->DestinationDisplay()->Item(), nullptr);
    form->DestinationBox()->setText(" 200 ");
    ASSERT_NE(form->DestinationDisplay()->Item(), nullptr);
    EXPECT_EQ(form->DestinationDisplay()->Item()->Title(), "Old Advert");
}

// Escape and Cancel both reject the dialog, leave the tag empty, release the host, reset the jump
// flag and hide the dialog. Neither pass creates cart 150.
TEST_F(MoveCopyCartTest, EscAndCancelLeaveAnEmptyTagAndReleaseTheHost) {
    for (const bool escape : {false, true}) {
        auto form = dialog("100", "150", false);
        form->JumpToDestinationOnMove = true;
        form->show();
        form->DestinationBox()->setFocus();
        if (escape)
            QTest::keyClick(form->DestinationBox(), Qt::Key_Escape);
        else
            form->cmdCancel_Click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(form->Tag().isEmpty());
        EXPECT_EQ(form->UpdateRequestForm, nullptr);
        EXPECT_FALSE(form->JumpToDestinationOnMove);
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_EQ(m_carts.Store().GetItem("150"), nullptr);
}

} // namespace
