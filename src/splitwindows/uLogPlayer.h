#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class IPlayer;
class QFont;
class QTreeWidget;
class QTreeWidgetItem;
#include "cSplit.h"
class cSplits;
class uPanel3;

// The progress bar of the log player: keeps what was last drawn on it.
class uProgressPicture : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QImage& Image();
    const QImage& Image() const { return m_image; }

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitImage();
    QImage m_image;
};

// A split's current break as a list of its adverts (the one playing in bold) over a progress
// bar of the split's log player, with marks between the adverts and the time left or the
// break's length. Follows the split's and the player's events by itself; takes no input.
// A title too long for its row's width takes further lines, and the control asks for the
// height its tallest row needs (ExtraHeight), so that no title is cut.
class uLogPlayer : public QWidget {
    Q_OBJECT
public:
    explicit uLogPlayer(cSplits& splits, QWidget* parent = nullptr);

    cSplit* Split() const { return m_split; }
    // Binds the control to a split (nothing: empties it).
    void SetSplit(cSplit* split);

    // What the control shows, for its window and tests.
    QTreeWidget* ItemList() const { return m_list; }
    uProgressPicture* Progress() const { return m_progress; }
    int DrawnWidth() const { return m_drawnWidth; }
    const QString& DrawnText() const { return m_drawnText; }
    // The colour of the last fill (0x00BBGGRR) and the marks' left edges (twips).
    quint32 FillColour() const { return m_fillColour; }
    const QList<int>& MarkPositions() const { return m_marks; }
    int Redraws() const { return m_redraws; }
    int ItemListBuilds() const { return m_itemListBuilds; }

    void UpdateItemList(bool updateOnly);
    void UpdateProgressDisplay(bool forceRedraw);
    // Pixels beyond the designed height that the list needs for its tallest row.
    int ExtraHeight() const { return m_extraHeight; }

    static constexpr int kTwips = 15;

signals:
    void ExtraHeightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void playerEvent(int playerReference, int eventReference);
    // Brings the rows up to date in place, soon.
    void updateItemListSoon();
    bool showRow(QTreeWidgetItem& row, const QString& description, const QString& length,
                 const QFont& font) const;
    IPlayer* logPlayer() const;
    void fitRows(const std::vector<int>& changedRows);
    void measureLength(int row);
    void measureHeight(int row);
    bool fitColumns();
    void showTallestRow();

    cSplits& m_splits;
    QPointer<cSplit> m_split;
    int m_logPlayerNumber = 0;
    QMetaObject::Connection m_splitBreakChanged;
    QMetaObject::Connection m_splitItemChanged;
    QMetaObject::Connection m_splitStartShown;
    QMetaObject::Connection m_playerEvents;
    uPanel3* m_outer = nullptr;
    QTreeWidget* m_list = nullptr;
    // What each row of the list needs, in pixels: its length text's width, and its height in the
    // columns' present widths.
    struct RowNeeds {
        int LengthWidth = 0;
        int Height = 0;
    };
    std::vector<RowNeeds> m_rowNeeds;
    uProgressPicture* m_progress = nullptr;
    int m_drawnWidth = -1;
    QString m_drawnText;
    quint32 m_fillColour = 0;
    QList<int> m_marks;
    int m_redraws = 0;
    int m_extraHeight = 0;
    bool m_itemListQueued = false;
    int m_itemListBuilds = 0;
};
