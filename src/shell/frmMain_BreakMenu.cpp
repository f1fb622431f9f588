// The break menu that a split window pops up over a break: cue it next, or edit it; and the
// carts a list dropped on a break names.
#include "frmMain.h"

#include "AudioManipulation_FN.h"
#include "IDateTimeUtility.h"
#include "IGraphicsRenderer.h"
#include "MessageBox.h"
#include "cSplits.h"
#include "frmEditBreak.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

ItemListPtr frmMain::GetDroppedAudioItems(const HDItemPtr& item) const {
    return AudioManipulation_FN::GetDroppedAudioItems(item);
}

void frmMain::ShowBreakMenu(float breakTime, const QPoint& globalPosition) {
    QMenu menu(this);
    QAction* setNext = menu.addAction(tr("Set This Break to play next"));
    menu.addSeparator();
    QAction* edit = menu.addAction(tr("Edit this Break"));
    QAction* chosen = menu.exec(globalPosition);
    if (chosen == setNext)
        SetBreakToPlayNext(breakTime);
    else if (chosen == edit)
        EditBreak(breakTime);
}

// The break at that time of day on the day of the splits' current break.
SDDateTime frmMain::breakOfCurrentDay(float breakTime) const {
    const SDDateTime current = m_splits->GetCurrentBreakDate();
    return {current.Day > 0 ? current.Day : IDateTimeUtility::NowSD().Day, breakTime};
}

void frmMain::SetBreakToPlayNext(float breakTime) {
    if (!m_splits)
        return;
    // Cueing another break would take the playing one off air on every split.
    if (m_splits->LogRunning()) {
        MessageBox::show(
            QStringLiteral("You cannot Change the current break while the Log is playing"),
            MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    if (breakTime < 0.0f)
        return;
    m_splits->BreakCueSD(breakOfCurrentDay(breakTime), true, true, true, true, 0, false);
}

void frmMain::EditBreak(float breakTime) {
    if (!m_splits)
        return;
    // The editor shows the carts as the item store knows them: it opens once the store answers,
    // in a turn of its own, so that the commands waiting with it are not held by the dialog.
    if (m_splits->CartsWait()) {
        m_splits->WhenCartsAnswer([window = QPointer<frmMain>(this), breakTime] {
            if (window)
                QTimer::singleShot(0, window,
                                   [window, breakTime] { window->EditBreak(breakTime); });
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
    editor.LoadBreak(breakOfCurrentDay(breakTime));
    editor.exec();
}
