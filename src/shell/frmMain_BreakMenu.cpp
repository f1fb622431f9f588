// The break menu that a split window pops up over a break: cue it next, or edit it; and the
// carts a list dropped on a break names.
#include "frmMain.h"

#include "AudioManipulation_FN.h"
#include "IDateTimeUtility.h"
#include "IGraphicsRenderer.h"
#include "MessageBox.h"
#include "cNetworkMoment.h"
#include "cSplits.h"
#include "frmEditBreak.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

ItemListPtr frmMain::GetDroppedAudioItems(const HDItemPtr& item) const {
    return AudioManipulation_FN::GetDroppedAudioItems(item);
}

void frmMain::ShowBreakMenu(float breakTime, const QPoint& globalPosition) {
    if (!m_splits)
        return;
    QMenu menu(this);
    QAction* setNext = menu.addAction(tr("Set This Break to play next"));
    menu.addSeparator();
    QAction* edit = menu.addAction(tr("Edit this Break"));
    // The menu names the break as the window showed it when it opened: the answer is judged
    // against what the network did while the menu was open.
    const cNetworkMoment openedAt(*m_splits);
    QAction* chosen = menu.exec(globalPosition);
    if (chosen == setNext)
        SetBreakToPlayNext(breakTime, openedAt);
    else if (chosen == edit)
        EditBreak(breakTime, openedAt);
}

void frmMain::SetBreakToPlayNext(float breakTime, const cNetworkMoment& openedAt) {
    if (!m_splits)
        return;
    // Cueing another break would take the playing one off air on every split.
    if (m_splits->LogRunning()) {
        MessageBox::show(
            QStringLiteral("You cannot Change the current break while the Log is playing"),
            MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    if (breakTime < 0.0f || refused(openedAt.CueRefusal(QStringLiteral("the break menu"))))
        return;
    m_splits->BreakCueSD(openedAt.BreakOfItsDay(breakTime), true, true, true, true, 0, false);
}

void frmMain::EditBreak(float breakTime, const cNetworkMoment& openedAt) {
    if (!m_splits)
        return;
    const SDDateTime named = openedAt.BreakOfItsDay(breakTime);
    if (!m_splits->LogRunning() &&
        refused(openedAt.BreakRefusal(named, QStringLiteral("the break menu"))))
        return;
    openBreakEditor(named);
}

void frmMain::openBreakEditor(const SDDateTime& named) {
    if (!m_splits)
        return;
    // The editor shows the carts as the item store knows them: it opens once the store answers,
    // in a turn of its own, so that the commands waiting with it are not held by the dialog.
    if (m_splits->CartsWait()) {
        m_splits->WhenCartsAnswer([window = QPointer<frmMain>(this), named] {
            if (window)
                QTimer::singleShot(0, window, [window, named] { window->openBreakEditor(named); });
        });
        return;
    }
    if (m_splits->LogRunning()) {
        MessageBox::show(QStringLiteral("You cannot edit a break while the Log is playing"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    frmEditBreak::Services services;
    services.BackgroundColour = [this] { return m_renderer->BackgroundColour(); };
    if (m_audioBrowser)
        services.BrowseForCart = [this](QWidget* owner, const QString& cart) {
            return BrowseForCart(owner, cart);
        };
    frmEditBreak editor(*m_splits, services, this);
    editor.LoadBreak(named);
    editor.exec();
}
