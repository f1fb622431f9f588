#pragma once

#include <QWidget>

class IPlayers;
class QLabel;

// A small view of one engine player: its number, its status and the title it holds.
class uMiniPlayer : public QWidget {
    Q_OBJECT
public:
    explicit uMiniPlayer(QWidget* parent = nullptr);

    // Binds the view to player number of the collection; 0 unbinds it.
    void SetPlayer(IPlayers* players, int number);
    int Player() const { return m_number; }
    QString Text() const;

private:
    void refresh();

    IPlayers* m_players = nullptr;
    int m_number = 0;
    QMetaObject::Connection m_events;
    QLabel* m_caption = nullptr;
    QLabel* m_title = nullptr;
};
