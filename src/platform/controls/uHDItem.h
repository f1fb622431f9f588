#pragma once

#include "IHDItem.h"

#include <QStringList>
#include <QWidget>

// Shows one cart of the item store: its reference, title and length, with a picture at
// the left when the picture display is on. Showing no item leaves the display blank.
class uHDItem : public QWidget {
    Q_OBJECT
public:
    explicit uHDItem(QWidget* parent = nullptr);

    HDItemPtr Item() const { return m_item; }
    void SetItem(HDItemPtr item);

    bool PictureDisplay() const { return m_pictureDisplay; }
    void SetPictureDisplay(bool display);

    // What the display shows, top to bottom: reference, title and length ("m:ss"); empty
    // without an item, and the length "--:--" when the item's audio cannot be read.
    QStringList Lines() const;
    // Where the picture goes; empty while the picture display is off.
    QRect PictureRect() const;

    QSize sizeHint() const override;

    // An item's length as "m:ss"; "--:--" when its audio cannot be read.
    static QString LengthText(const IHDItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HDItemPtr m_item;
    bool m_pictureDisplay = false;
};
