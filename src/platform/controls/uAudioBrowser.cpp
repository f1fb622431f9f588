#include "uAudioBrowser.h"

#include "uHDItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool sameListing(const QList<CartListing>& a, const QList<CartListing>& b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const CartListing& x, const CartListing& y) {
                          return x.Reference == y.Reference && x.Title == y.Title;
                      });
}

} // namespace

uAudioBrowser::uAudioBrowser(QWidget* parent) : QWidget(parent) {
    m_lengthReader.setInterval(0);
    connect(&m_lengthReader, &QTimer::timeout, this, &uAudioBrowser::readSomeLengths);
    buildWidgets();
}

uAudioBrowser::~uAudioBrowser() = default;

void uAudioBrowser::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    auto* findLabel = new QLabel(tr("&Find:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtFind"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    findLabel->setBuddy(m_search);
    m_sizeModeBox = new QComboBox(this);
    m_sizeModeBox->setObjectName(QStringLiteral("cboSizeMode"));
    m_sizeModeBox->addItems({tr("Full size"), tr("Fixed height"), tr("Any size")});
    m_sizeModeBox->setCurrentIndex(m_sizeMode - 1);
    top->addWidget(findLabel);
    top->addWidget(m_search, 1);
    top->addWidget(m_sizeModeBox);
    layout->addLayout(top);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvwItems"));
    m_list->setHeaderLabels({tr("Cart"), tr("Title"), tr("Length")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(ColumnTitle, QHeaderView::Stretch);
    m_list->setColumnWidth(ColumnCart, 70);
    m_list->setColumnWidth(ColumnLength, 50);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    m_display = new uHDItem(this);
    m_display->setObjectName(QStringLiteral("ctlItem"));
    layout->addWidget(m_display);

    auto* buttons = new QHBoxLayout;
    m_preview = new QPushButton(tr("&Preview"), this);
    m_preview->setObjectName(QStringLiteral("cmdPreview"));
    m_toPad = new QPushButton(tr("To P&ad"), this);
    m_toPad->setObjectName(QStringLiteral("cmdToPad"));
    m_choose = new QPushButton(tr("&Choose"), this);
    m_choose->setObjectName(QStringLiteral("cmdChoose"));
    for (QPushButton* button : {m_preview, m_toPad, m_choose}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_preview->setVisible(m_previewEnabled);
    m_toPad->setVisible(m_padEnabled);
    m_display->setVisible(m_sizeMode != 3);

    connect(m_search, &QLineEdit::textChanged, this, &uAudioBrowser::applyFilter);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &uAudioBrowser::showSelection);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { ChooseSelected(); });
    connect(m_sizeModeBox, &QComboBox::activated, this,
            [this](int index) { SetSizeMode(index + 1); });
    connect(m_preview, &QPushButton::clicked, this, &uAudioBrowser::PreviewSelected);
    connect(m_toPad, &QPushButton::clicked, this, &uAudioBrowser::SendSelectedToPad);
    connect(m_choose, &QPushButton::clicked, this, &uAudioBrowser::ChooseSelected);
}

void uAudioBrowser::SetItemStore(IPlayoutAudio* store) {
    if (store == m_store)
        return;
    m_store = store;
    if (!m_store)
        Finish();
}

void uAudioBrowser::SetPreviewEnabled(bool enabled) {
    m_previewEnabled = enabled;
    m_preview->setVisible(enabled);
}

void uAudioBrowser::SetPadEnabled(bool enabled) {
    m_padEnabled = enabled;
    m_toPad->setVisible(enabled);
}

void uAudioBrowser::SetSizeMode(int mode) {
    if (mode < 1 || mode > 3 || mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    m_sizeModeBox->setCurrentIndex(mode - 1);
    m_display->setVisible(mode != 3);
    emit SizeModeChanged(mode);
}

void uAudioBrowser::Start() {
    fillList();
}

void uAudioBrowser::Activate() {
    if (m_store && !sameListing(m_store->ListCarts(), m_listing)) {
        const QString selected = SelectedReference();
        fillList();
        SetSelectedReference(selected);
    }
    m_search->setFocus();
    m_search->selectAll();
}

void uAudioBrowser::Finish() {
    Stop();
    m_listing.clear();
    m_list->clear();
    m_display->SetItem(nullptr);
}

void uAudioBrowser::Stop() {
    m_lengthReader.stop();
}

void uAudioBrowser::fillList() {
    Stop();
    m_listing = m_store ? m_store->ListCarts() : QList<CartListing>();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_listing.size());
    for (const CartListing& cart : m_listing)
        rows.append(new QTreeWidgetItem({cart.Reference, cart.Title, QString()}));
    m_list->addTopLevelItems(rows);
    applyFilter();
    m_nextLength = 0;
    if (!m_listing.isEmpty())
        m_lengthReader.start();
}

void uAudioBrowser::readSomeLengths() {
    const int count = m_list->topLevelItemCount();
    const int end = std::min(count, m_nextLength + kLengthsPerTurn);
    for (; m_nextLength < end; ++m_nextLength) {
        QTreeWidgetItem* row = m_list->topLevelItem(m_nextLength);
        const HDItemPtr item = m_store ? m_store->GetItem(row->text(ColumnCart), 3) : nullptr;
        row->setText(ColumnLength, item ? uHDItem::LengthText(*item) : QStringLiteral("--:--"));
    }
    if (m_nextLength >= count) {
        m_lengthReader.stop();
        emit LengthsRead();
    }
}

void uAudioBrowser::SetSearchText(const QString& text) {
    m_search->setText(text);
}

void uAudioBrowser::applyFilter() {
    const QString text = m_search->text().trimmed();
    QTreeWidgetItem* firstShown = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        const bool shown = text.isEmpty() || row->text(ColumnCart).startsWith(text) ||
                           row->text(ColumnTitle).contains(text, Qt::CaseInsensitive);
        row->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = row;
    }
    if (!text.isEmpty() && !currentShownRow())
        selectRow(firstShown);
}

QTreeWidgetItem* uAudioBrowser::rowOf(const QString& reference) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->text(ColumnCart) == reference)
            return m_list->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem* uAudioBrowser::currentShownRow() const {
    QTreeWidgetItem* row = m_list->currentItem();
    return row && !row->isHidden() && row->isSelected() ? row : nullptr;
}

void uAudioBrowser::selectRow(QTreeWidgetItem* row) {
    m_list->setCurrentItem(row);
    if (row)
        m_list->scrollToItem(row);
    else
        m_list->clearSelection();
}

QString uAudioBrowser::SelectedReference() const {
    const QTreeWidgetItem* row = currentShownRow();
    return row ? row->text(ColumnCart) : m_reference;
}

void uAudioBrowser::SetSelectedReference(const QString& reference) {
    m_reference = reference.trimmed();
    QTreeWidgetItem* row = rowOf(m_reference);
    if (row && row->isHidden())
        m_search->clear();
    selectRow(row);
    showSelection();
}

void uAudioBrowser::showSelection() {
    const QTreeWidgetItem* row = currentShownRow();
    if (row)
        m_reference = row->text(ColumnCart);
    m_display->SetItem(row && m_store ? m_store->GetItem(m_reference, 3) : nullptr);
}

QStringList uAudioBrowser::ShownReferences() const {
    QStringList shown;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (!m_list->topLevelItem(i)->isHidden())
            shown.append(m_list->topLevelItem(i)->text(ColumnCart));
    }
    return shown;
}

QString uAudioBrowser::LengthText(const QString& reference) const {
    const QTreeWidgetItem* row = rowOf(reference);
    return row ? row->text(ColumnLength) : QString();
}

void uAudioBrowser::ChooseSelected() {
    if (const QTreeWidgetItem* row = currentShownRow())
        emit ItemChosen(row->text(ColumnCart));
}

void uAudioBrowser::PreviewSelected() {
    if (const QTreeWidgetItem* row = currentShownRow())
        emit PlayItemRequest(row->text(ColumnCart));
}

void uAudioBrowser::SendSelectedToPad() {
    if (!m_store)
        return;
    const ItemListPtr items = IItemList::Create();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->isHidden() || !row->isSelected())
            continue;
        items->Add(m_store->GetItem(row->text(ColumnCart), 3));
    }
    emit ItemsToPad(items);
}

bool uAudioBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isEnter(*key) && (watched == m_search || watched == m_list)) {
        ChooseSelected();
        return true;
    }
    // Up and Down in the search box move through the carts found.
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        QTreeWidgetItem* row = currentShownRow();
        QTreeWidgetItem* next = !row                         ? m_list->topLevelItem(0)
                                : key->key() == Qt::Key_Down ? m_list->itemBelow(row)
                                                             : m_list->itemAbove(row);
        while (next && next->isHidden())
            next = key->key() == Qt::Key_Down ? m_list->itemBelow(next) : m_list->itemAbove(next);
        if (next)
            selectRow(next);
        return true;
    }
    return false;
}
