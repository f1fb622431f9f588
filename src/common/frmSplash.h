#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

// The start-up picture without title bar: company, operating system, version, legal notice and
// one status line that the start-up rewrites before each step. A row of icons with captions
// can show along its bottom edge.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // The picture found beside the program (first of "<program>.bmp", "tools.bmp", "logo.bmp",
    // then the last two in the folder above); empty when there is none.
    QString LogoFilename;

    bool Floating() const { return m_floating; }
    void SetFloating(bool floating);

    // Shown at once: the start-up does not let the event loop run between its steps.
    void SetCurrentAction(const QString& action);
    QString CurrentAction() const;

    int NumberIcons() const { return m_numberIcons; }
    void SetNumberIcons(int count);
    // Does nothing unless 1 <= index <= NumberIcons; an unknown key leaves the picture.
    void SetIconInfo(int iconIndex, const QString& iconReference, const QString& description);
    int LastIconChangedIndex() const { return m_lastIconChangedIndex; }
    void SetLastIconChangedIndex(int index) { m_lastIconChangedIndex = index; }

    // Closes the window after clearing the icon row, as the start-up does at its end.
    void Unload();

    // The keys of the icons that SetIconInfo knows.
    static QStringList IconKeys();
    static QPixmap IconPicture(const QString& key);
    // "Service pack" text: up to the first comma.
    static QString ServicePackText(const QString& text);

    QLabel* lblCompany = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblPlatformSP = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QVector<QLabel*> imgIcon;            // from index 1
    QVector<QLabel*> lblIconDescription; // from index 1

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void findLogo();
    void load();
    void ensureIcons(int count);
    int pictureHeight() const;

    QPixmap m_logo; // null: the design picture
    bool m_floating = false;
    int m_numberIcons = 0;
    int m_lastIconChangedIndex = 0;
    bool m_activated = false;
};
