#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

    // Seconds the played cart is stretched to; 0 = no stretching. Kept in the whole
    // milliseconds that the profile stores, so a save never changes what was read.
    float RequiredLength() const { return static_cast<float>(m_requiredLengthms / 1000.0); }
    void SetRequiredLength(float seconds) {
        SetRequiredLengthms(std::llround(static_cast<double>(seconds) * 1000.0));
    }
    std::int32_t RequiredLengthms() const { return m_requiredLengthms; }
    void SetRequiredLengthms(long long milliseconds) {
        m_requiredLengthms = static_cast<std::int32_t>(
            std::clamp<long long>(milliseconds, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()));
    }

private:
    QString m_groupName;
    std::int16_t m_mute = 0;
    std::int32_t m_selectionMode = 0;
    std::int32_t m_requiredLengthms = 0;
};
