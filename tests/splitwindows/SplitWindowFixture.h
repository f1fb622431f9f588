#pragma once

#include "IGraphicsRenderer.h"
#include "INetworkMaster.h"
#include "ISplitDisplay.h"
#include "ISplitWindowHost.h"
#include "MessageBox.h"
#include "SplitsFixture.h"
#include "frmSplitDisplay.h"

#include <memory>

// The main window as a split window sees it: four renderers in the colours the main window
// gives them, a cart-group range, and a record of the menus and viewers asked for.
class FakeSplitWindowHost : public ISplitWindowHost {
public:
    FakeSplitWindowHost() {
        const auto make = [](quint32 colour) {
            auto renderer = std::make_shared<IGraphicsRenderer>();
            if (colour != 0)
                renderer->SetBaseColour(colour);
            return renderer;
        };
        main = make(0);
        red = make(255);
        green = make(65280);
        yellow = make(65535);
    }
    std::shared_ptr<IGraphicsRenderer> GraphicsRenderer() const override { return main; }
    std::shared_ptr<IGraphicsRenderer> RedGraphicsRenderer() const override { return red; }
    std::shared_ptr<IGraphicsRenderer> GreenGraphicsRenderer() const override { return green; }
    std::shared_ptr<IGraphicsRenderer> YellowGraphicsRenderer() const override { return yellow; }
    int DisplayCartGroupRangeBase() const override { return rangeBase; }
    bool SetDisplayCartGroupRangeBase(int newBase, bool notifyNetwork) override {
        rangeRequests.append(newBase);
        Q_UNUSED(notifyNetwork);
        if (newBase < 0 || newBase > 380)
            return false;
        rangeBase = newBase - newBase % 20;
        return true;
    }
    void ShowBreakMenu(float breakTime, const QPoint&) override { menus.append(breakTime); }
    void ViewLogSplit(int splitNumber) override { viewed.append(splitNumber); }
    bool IsMinimised() const override { return minimised; }
    void UpdateLoggingCaption() override { ++loggingCaptions; }
    ItemListPtr GetDroppedAudioItems(const HDItemPtr& item) const override {
        const auto found = droppedLists.find(item->Reference());
        if (found == droppedLists.end())
            return nullptr;
        ItemListPtr list = IItemList::Create();
        for (const HDItemPtr& cart : *found)
            list->Add(cart);
        return list;
    }

    std::shared_ptr<IGraphicsRenderer> main, red, green, yellow;
    int rangeBase = 0;
    QList<int> rangeRequests;
    QList<float> menus;
    QList<int> viewed;
    bool minimised = false;
    int loggingCaptions = 0;
    // The carts each list item names, by the list item's cart.
    QMap<QString, QList<HDItemPtr>> droppedLists;
};

// Lines the split model sends up to the master and down the network.
class RecordingNetworkMaster : public INetworkMaster {
public:
    QStringList up;
    QStringList down;
    bool SendMessageToNetwork(const QString& line, std::int32_t, bool) override {
        down.append(line);
        return true;
    }
    bool SendMessageToMaster(const QString& line) override {
        up.append(line);
        return true;
    }
};

// Message boxes answered at once and remembered.
class MessageBoxCatcher {
public:
    MessageBoxCatcher() {
        m_previous = MessageBox::setPresenter([this](const MessageBox::Request& request) {
            texts.append(request.text);
            return MessageBox::Answer::Ok;
        });
    }
    ~MessageBoxCatcher() { MessageBox::setPresenter(m_previous); }
    QStringList texts;

private:
    MessageBox::Presenter m_previous;
};

// Split profile "Test" with up to four splits (chains A to D) and a window per split.
class SplitWindowFixture : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        splits.SetLinks({&master, nullptr, nullptr});
    }
    void TearDown() override {
        splits.SetLinks({&master, nullptr, nullptr, {}, nullptr});
        windows.clear();
        SplitsFixture::TearDown();
    }

    static QString chain(int n) { return QString(QChar('A' + n - 1)); }
    cSplit& split(int n) { return *splits.Split(n); }

    // Loads n splits whose local copies hold the lines given per split, opens the day and
    // makes a window for each, sized to the given pixels.
    void loadSplits(const QList<QStringList>& logs, QSize size = QSize(400, 600)) {
        for (int n = 1; n <= logs.size(); ++n)
            configureSplit(n, chain(n));
        ASSERT_TRUE(loadProfile(static_cast<int>(logs.size())));
        for (int n = 1; n <= logs.size(); ++n) {
            writeLines(split(n).GetDestLogFileName(logDay(), false), logs[n - 1]);
            ASSERT_TRUE(split(n).OpenLogFileByDate(logDay()));
        }
        for (int n = 1; n <= logs.size(); ++n) {
            auto window = std::make_unique<frmSplitDisplay>(splits, host);
            window->resize(size);
            window->SetSplit(&split(n));
            window->show();
            windows.push_back(std::move(window));
        }
        cSplits::Links links = splits.GetLinks();
        for (size_t i = 0; i < windows.size(); ++i)
            links.SplitDisplays[i] = windows[i].get();
        splits.SetLinks(links);
    }
    frmSplitDisplay& window(int n) { return *windows.at(n - 1); }

    FakeSplitWindowHost host;
    RecordingNetworkMaster master;
    std::vector<std::unique_ptr<frmSplitDisplay>> windows;
};
