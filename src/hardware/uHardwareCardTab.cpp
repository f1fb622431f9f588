// The card tab's controls, its card type and the drawing of its usage grid.
#include "uHardwareCardTab.h"

#include "HardwareGridText.h"
#include "TwipsLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

using TwipsLayout::Pixels;
using TwipsLayout::Place;

namespace {

// The tab page starts below the tabs; the designed tops count from the tab control's top.
constexpr int kTabTop = 300;
constexpr int kGridWidth = 10155;
constexpr int kGridHeight = 4920;
// Widths of the columns but Description; "Info 3" and "Info 4" have none.
constexpr int kWidths[uHardwareCardTab::kColumns] = {400, 600, 200, 0, 2060, 1900, 1900, 0, 0};

// A switched-off control takes the button face as its ground, the window colour when on.
void switchControl(QWidget* widget, bool on) {
    widget->setEnabled(on);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Base, on ? widget->style()->standardPalette().color(QPalette::Base)
                                        : colours.color(QPalette::Button));
    widget->setPalette(colours);
}

void setCell(QTableWidget* grid, int row, int col, const QString& text) {
    QTableWidgetItem* item = grid->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (col >= uHardwareCardTab::colDescription)
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->setItem(row - 1, col, item);
    }
    if (item->text() != text)
        item->setText(text);
}

// The device number as the line count reads it: hexadecimal digits up to the first other
// character; none gives 0.
std::int32_t hexPrefix(const QString& text) {
    std::int32_t value = 0;
    for (const QChar c : text.trimmed()) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0 || value > 0xFFFFFF)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

uHardwareCardTab::uHardwareCardTab(int index, HWCard& card, const Offering& offering,
                                   QWidget* parent)
    : QWidget(parent), m_index(index), m_card(card), m_offering(offering) {
    build();
}

void uHardwareCardTab::build() {
    setObjectName(QStringLiteral("tabCard%1").arg(m_index));
    auto* type = new QLabel(QStringLiteral("Type:"), this);
    type->setObjectName(QStringLiteral("lblCardType"));
    Place(type, 120, 420 - kTabTop, 540);
    m_comboCardType = new QComboBox(this);
    m_comboCardType->setObjectName(QStringLiteral("comboCardType"));
    Place(m_comboCardType, 660, 420 - kTabTop, 4635);
    m_comboCardType->addItem(QStringLiteral("Disabled"), hwCardDisabled);
    m_comboCardType->addItem(QStringLiteral("RS232 based controller"), hwCardSerial);
    m_comboCardType->addItem(QStringLiteral("Advantech Card (i.e. PCI 1750)"), hwCardAdvantech);
    m_comboCardType->addItem(QStringLiteral("Joystick Port"), hwCardJoystick);
    m_comboCardType->setCurrentIndex(-1);

    m_lblReferenceDesc = new QLabel(QStringLiteral("Base Address (Hex):"), this);
    m_lblReferenceDesc->setObjectName(QStringLiteral("lblReferenceDesc"));
    m_lblReferenceDesc->move(Pixels(120), Pixels(870 - kTabTop));
    m_lblReferenceDesc->adjustSize();
    m_lblReferenceDesc->setEnabled(false);
    m_txtReference = new QLineEdit(this);
    m_txtReference->setObjectName(QStringLiteral("txtReference"));
    m_txtReference->setMaxLength(5);
    // Device numbers 0 to FF, leading zeros allowed: a digit past FF is not taken, so a wrong
    // number is never counted, and Apply's check is the only one to speak.
    m_txtReference->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("0*[0-9A-Fa-f]{0,2}")), m_txtReference));
    switchControl(m_txtReference, false);
    m_lblCommPortDesc = new QLabel(QStringLiteral("Attached to:"), this);
    m_lblCommPortDesc->setObjectName(QStringLiteral("lblCommPortDesc"));
    m_lblCommPortDesc->setEnabled(false);
    m_comboCommPort = new QComboBox(this);
    m_comboCommPort->setObjectName(QStringLiteral("comboCommPort"));
    for (int port = 1; port <= kComPorts; ++port)
        m_comboCommPort->addItem(QString::number(port));
    m_comboCommPort->setCurrentIndex(-1);
    switchControl(m_comboCommPort, false);
    buildGrid();

    m_comboOptions = new QComboBox(this);
    m_comboOptions->setObjectName(QStringLiteral("comboOptions"));
    // Made now, before the box is watched: the box makes its list when first asked for it.
    m_comboOptions->view()->installEventFilter(this);
    m_txtDescription = new QLineEdit(this);
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_txtDescription->setMaxLength(kMaxDescription);
    m_txtInfo = new QLineEdit(this);
    m_txtInfo->setObjectName(QStringLiteral("txtInfo"));
    for (QWidget* editor :
         {static_cast<QWidget*>(m_comboOptions), static_cast<QWidget*>(m_txtDescription),
          static_cast<QWidget*>(m_txtInfo)}) {
        editor->hide();
        editor->installEventFilter(this);
    }
    // The device is counted once the number is typed, not at every keystroke: a device that
    // is not there is said once.
    connect(m_txtReference, &QLineEdit::editingFinished, this, &uHardwareCardTab::referenceEntered);
    connect(m_comboCardType, &QComboBox::currentIndexChanged, this,
            [this] { applyCardType(false); });
    connect(m_comboOptions, &QComboBox::activated, this, &uHardwareCardTab::commitOptions);
    connect(m_txtDescription, &QLineEdit::textChanged, this, &uHardwareCardTab::commitDescription);
    connect(m_txtInfo, &QLineEdit::textChanged, this, &uHardwareCardTab::commitInfo);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &uHardwareCardTab::GridScrolled);
}

// The reference box and the port list sit on the line of their labels, after them, whatever
// the reference label says.
void uHardwareCardTab::placeReferenceControls() {
    m_lblReferenceDesc->adjustSize();
    const int referenceLeft = std::max(1740, (m_lblReferenceDesc->geometry().right() + 6) * 15);
    Place(m_txtReference, referenceLeft, 840 - kTabTop, 735, 285);
    m_lblCommPortDesc->move(Pixels(referenceLeft + 840), Pixels(870 - kTabTop));
    m_lblCommPortDesc->adjustSize();
    Place(m_comboCommPort, std::max(3540, (m_lblCommPortDesc->geometry().right() + 6) * 15),
          840 - kTabTop, 1185);
}

void uHardwareCardTab::buildGrid() {
    placeReferenceControls();

    m_grid = new QTableWidget(0, kColumns, this);
    m_grid->setObjectName(QStringLiteral("gridUsage"));
    Place(m_grid, 120, 1200 - kTabTop, kGridWidth, kGridHeight);
    m_grid->setUpdatesEnabled(false);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Type"), QStringLiteral("L"),
         QStringLiteral("Description"), QStringLiteral("Built-in Action"), QStringLiteral("Info 1"),
         QStringLiteral("Info 2"), QStringLiteral("Info 3"), QStringLiteral("Info 4")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(Pixels(240));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setMinimumSectionSize(0);
    m_grid->horizontalHeaderItem(colLine)->setTextAlignment(Qt::AlignCenter);
    // The designed widths, or what this system's font needs for "Line", "Output" and "L".
    const QFontMetrics metrics(m_grid->font());
    const QString widest[kColumns] = {QStringLiteral("Line"), QStringLiteral("Output"),
                                      QStringLiteral("L")};
    int others = 0;
    for (int col = 0; col < kColumns; ++col) {
        const int needed = widest[col].isEmpty() ? 0 : metrics.horizontalAdvance(widest[col]) + 12;
        m_grid->setColumnWidth(col,
                               col == colDescription ? 0 : std::max(Pixels(kWidths[col]), needed));
        others += m_grid->columnWidth(col);
    }
    m_grid->setColumnWidth(colDescription, Pixels(kGridWidth - 225 - 90) - others);
    m_grid->setColumnHidden(colInfo3, true);
    m_grid->setColumnHidden(colInfo4, true);
    m_grid->setUpdatesEnabled(true);
    m_grid->viewport()->installEventFilter(this);
}

int uHardwareCardTab::CardType() const {
    return m_comboCardType->currentIndex() < 0 ? -1 : m_comboCardType->currentData().toInt();
}

void uHardwareCardTab::SelectCardType(std::int32_t type) {
    // Selecting runs the type handler; a code the list does not hold selects nothing.
    m_comboCardType->setCurrentIndex(m_comboCardType->findData(type));
}

int uHardwareCardTab::SelectedPort() const {
    return m_comboCommPort->currentIndex();
}

void uHardwareCardTab::SelectPort(int position) {
    m_comboCommPort->setCurrentIndex(position >= 0 && position < kComPorts ? position : -1);
}

QString uHardwareCardTab::ReferenceText() const {
    return m_txtReference->text();
}

void uHardwareCardTab::SetReferenceText(const QString& text) {
    m_txtReference->setText(text);
}

void uHardwareCardTab::setGridRows(int rows) {
    m_grid->setRowCount(std::clamp(rows, 0, int(HWCard::kMaxLines)));
}

void uHardwareCardTab::setDirections(const HWCard& counted) {
    setGridRows(counted.NumberLines);
    // The card gives each line its direction.
    for (int m = 1; m <= counted.NumberLines; ++m)
        m_card.Line(m).LineType =
            Hardware3_FN::IsInputLine(counted, m) ? hwLineInput : hwLineOutput;
}

void uHardwareCardTab::ApplyCardType() {
    applyCardType(false);
}

// Left for a button of the dialog (Apply, OK, Cancel), the number is counted without a word:
// Apply says what it finds, and Cancel wants nothing said.
void uHardwareCardTab::referenceEntered() {
    if (CardType() != hwCardAdvantech || m_txtReference->text() == m_countedReference)
        return;
    applyCardType(qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr);
}

void uHardwareCardTab::applyCardType(bool silent) {
    const int type = CardType();
    if (type < 0)
        return;
    const bool serial = type == hwCardSerial;
    const bool ioCard = type == hwCardAdvantech;
    if (type != hwCardDisabled)
        m_lblReferenceDesc->setText(ioCard ? QStringLiteral("Device Number (Hex):")
                                           : QStringLiteral("Not Used"));
    placeReferenceControls();
    m_lblReferenceDesc->setEnabled(ioCard);
    switchControl(m_txtReference, ioCard);
    m_lblCommPortDesc->setEnabled(serial);
    switchControl(m_comboCommPort, serial);
    switchControl(m_grid, type != hwCardDisabled);

    HWCard scratch;
    scratch.Type = type;
    switch (type) {
    case hwCardSerial:
        setGridRows(8);
        break;
    case hwCardAdvantech:
        m_countedReference = m_txtReference->text();
        scratch.Reference = hexPrefix(m_txtReference->text());
        // An empty box names no device: Apply says so, no count speaks of device 0 first.
        if (m_txtReference->text().trimmed().isEmpty() ||
            !Hardware3_FN::GetNumberHardwareLines(scratch, silent)) {
            setGridRows(0);
            break;
        }
        setDirections(scratch);
        break;
    case hwCardJoystick:
        Hardware3_FN::GetNumberHardwareLines(scratch, false);
        setDirections(scratch);
        break;
    default:
        setGridRows(0);
        break;
    }
    UpdateGridDisplay();
}

void uHardwareCardTab::UpdateGridDisplay() {
    for (int row = 1; row <= m_grid->rowCount(); ++row) {
        const HWLine& line = m_card.Line(row);
        setCell(m_grid, row, colLine, QString::number(row));
        setCell(m_grid, row, colType,
                line.LineType == hwLineInput ? QStringLiteral("Input") : QStringLiteral("Output"));
        setCell(m_grid, row, colActiveLow, line.ActiveLow ? QStringLiteral("Y") : QString());
        DrawRow(row, m_card.Line(row));
    }
}

void uHardwareCardTab::DrawRow(int line, HWLine& source) {
    if (line < 1 || line > m_grid->rowCount())
        return;
    const HardwareGridText::Cells cells = HardwareGridText::CellTexts(source, m_offering.Offer);
    setCell(m_grid, line, colAction, cells.Action);
    for (int i = 1; i <= 4; ++i)
        setCell(m_grid, line, colAction + i, cells.Info[i]);
    if (source.Description.trimmed().isEmpty()) {
        if (const auto description = HardwareGridText::DefaultDescription(source, cells))
            source.Description = *description;
    }
    setCell(m_grid, line, colDescription, source.Description.trimmed());
}
