#pragma once

#include "ICartPad.h"

#include <QObject>
#include <QStringList>

class IPlayers;
class IPlayoutAudio;

// The cart pad on the engine: a list of carts that plays in order in one free player (the
// highest-numbered, away from the splits' players), the next cart starting when the player
// empties; with looping it starts again from the top. Pad files hold one cart reference a line.
// The pad control shows it and follows its signals.
class cCartPad : public QObject, public ICartPad {
    Q_OBJECT
public:
    explicit cCartPad(QObject* parent = nullptr);

    void SetEngine(IPlayers* players, IPlayoutAudio* store);

    bool Run(bool autoPlay, bool silentMode) override;
    void SetLoopPlay(bool loop) override { m_loop = loop; }
    bool LoopPlay() const { return m_loop; }
    bool Stop(bool closePad) override;
    bool Clear() override;
    bool LoadList(const QString& file, bool silentMode, std::int32_t mode, float position) override;
    bool SaveList(const QString& file, bool silentMode) override;
    bool AddItem(const QString& cartReference) override;
    std::int32_t AddRange(const QString& firstCart, const QString& lastCart,
                          std::int32_t count) override;

    const QStringList& Carts() const { return m_carts; }
    int CurrentIndex() const { return m_current; }
    bool Running() const { return m_running; }
    // The player the pad plays in; 0 while none.
    int PlayerNumber() const { return m_player; }

    static constexpr int kMaxCarts = 10000;
    // How many more carts the pad takes.
    int Room() const { return kMaxCarts - int(m_carts.size()); }

signals:
    // The list or the current cart changed.
    void Changed();
    // Run started the pad; Stop with closePad closed it.
    void Started();
    void Closed();

private:
    bool playCurrent();
    void playerEvent(int player, int event);

    IPlayers* m_players = nullptr;
    IPlayoutAudio* m_store = nullptr;
    QStringList m_carts;
    int m_current = 0;
    int m_player = 0;
    bool m_running = false;
    bool m_loop = false;
    QMetaObject::Connection m_events;
};
