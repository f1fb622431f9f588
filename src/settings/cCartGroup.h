#pragma once

#include <QString>

#include <cstdint>

// How one cart group is named and played; the same on every split. Which carts it holds is
// the split's own business.
class cCartGroup {
public:
    const QString& GroupName() const { return m_groupName; }
    void SetGroupName(const QString& groupName) { m_groupName = groupName; }

    // Not 0: the incoming source is muted while the group plays. Keeps the number it was given.
    std::int16_t Mute() const { return m_mute; }
    void SetMute(std::int16_t mute) { m_mute = mute; }

    // 0 plays the carts in order, 1 at random.
    std::int32_t SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(std::int32_t selectionMode) { m_selectionMode = selectionMode; }

    // Seconds the played cart is stretched to; 0 = no stretching.
    float RequiredLength() const { return m_requiredLength; }
    void SetRequiredLength(float seconds) { m_requiredLength = seconds; }

private:
    QString m_groupName;
    std::int16_t m_mute = 0;
    std::int32_t m_selectionMode = 0;
    float m_requiredLength = 0.0f;
};
