/*
 * A plain record of one play. The setters without override exist only on this class, for the
 * player to fill in the play's facts. The overriding setters are the ones the host can reach
 * through IPlayLogEntry for the location, user, value, hardware state, database and flags. All
 * values start at zero or empty.
 */
#pragma once

#include "IPlayLogEntry.h"

// The engine's play-log entry. The player fills in what it knows of the play; the host
// fills in the rest through the interface.
class cPlayLogEntry : public IPlayLogEntry {
public:
    HDItemPtr HDItem() const override { return m_hdItem; }
    // Not part of the interface: only code holding a cPlayLogEntry can set this and the other play
    // facts.
    void SetHDItem(const HDItemPtr& item) { m_hdItem = item; }
    QString Title() const override { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    SDDateTime StartDateTime() const override { return m_start; }
    void SetStartDateTime(const SDDateTime& start) { m_start = start; }
    float Duration() const override { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    float SecondsPlayed() const override { return m_secondsPlayed; }
    void SetSecondsPlayed(float seconds) { m_secondsPlayed = seconds; }
    QString ScheduleReference() const override { return m_scheduleReference; }
    void SetScheduleReference(const QString& reference) { m_scheduleReference = reference; }
    int Player() const override { return m_player; }
    void SetPlayer(int player) { m_player = player; }
    double LogReference() const override { return m_logReference; }
    void SetLogReference(double reference) { m_logReference = reference; }
    // This class has no setter for it, so it keeps its default empty text.
    QString OnAirReference() const override { return m_onAirReference; }

    int Location() const override { return m_location; }
    // Host-side fields from here on are settable through the interface.
    void SetLocation(int location) override { m_location = location; }
    QString CurrentUser() const override { return m_currentUser; }
    void SetCurrentUser(const QString& user) override { m_currentUser = user; }
    float ItemValue() const override { return m_itemValue; }
    void SetItemValue(float value) override { m_itemValue = value; }
    // Stored and returned as opaque bytes; nothing here reads them.
    QByteArray HardwareState() const override { return m_hardwareState; }
    void SetHardwareState(const QByteArray& state) override { m_hardwareState = state; }
    QString DatabaseName() const override { return m_databaseName; }
    void SetDatabaseName(const QString& name) override { m_databaseName = name; }
    int Flags() const override { return m_flags; }
    void SetFlags(int flags) override { m_flags = flags; }

private:
    HDItemPtr m_hdItem;
    QString m_title;
    SDDateTime m_start;
    float m_duration = 0.0f;
    float m_secondsPlayed = 0.0f;
    QString m_scheduleReference;
    int m_player = 0;
    // Held as a double, unlike the whole-number fields around it.
    double m_logReference = 0.0;
    QString m_onAirReference;
    int m_location = 0;
    QString m_currentUser;
    float m_itemValue = 0.0f;
    QByteArray m_hardwareState;
    QString m_databaseName;
    int m_flags = 0;
};
