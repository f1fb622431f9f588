#include "uAudioBrowser.h"

#include "cCartLengths.h"
#include "cCartListModel.h"
#include "uHDItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

uAudioBrowser::uAudioBrowser(QWidget* parent) : QWidget(parent) {
    m_model = new cCartListModel(this);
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

    // A table keeps nothing of a row but its place: rows of one height are laid out without
    // an item of the view's own for each cart.
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("lvwItems"));
    m_list->setModel(m_model);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setTabKeyNavigation(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setMinimumSectionSize(0);
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionResizeMode(cCartListModel::ColumnTitle,
                                                     QHeaderView::Stretch);
    m_list->setColumnWidth(cCartListModel::ColumnCart, 70);
    m_list->setColumnWidth(cCartListModel::ColumnLength, 50);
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
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &uAudioBrowser::showSelection);
    connect(m_list, &QTableView::doubleClicked, this, [this] { ChooseSelected(); });
    // A list listed anew keeps the cart selected where it still shows it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keptAcrossReset = SelectedRow() < 0 ? QString() : SelectedReference(); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { selectRow(m_model->RowOf(m_keptAcrossReset)); });
    connect(&m_model->Lengths(), &cCartLengths::AllRead, this, &uAudioBrowser::LengthsRead);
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
    m_model->SetStore(m_store);
}

void uAudioBrowser::Activate() {
    m_model->Follow();
    m_search->setFocus();
    m_search->selectAll();
}

void uAudioBrowser::Finish() {
    Stop();
    m_model->SetStore(nullptr);
    m_display->SetItem(nullptr);
}

bool uAudioBrowser::Busy() const {
    return m_model->Lengths().Busy();
}

void uAudioBrowser::Stop() {
    m_model->Lengths().Stop();
}

void uAudioBrowser::SetSearchText(const QString& text) {
    m_search->setText(text);
}

void uAudioBrowser::applyFilter() {
    m_model->SetSearch(m_search->text());
    if (SelectedRow() < 0 && !m_model->Search().isEmpty())
        selectRow(m_model->rowCount() > 0 ? 0 : -1);
}

int uAudioBrowser::SelectedRow() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() && m_list->selectionModel()->isSelected(current) ? current.row() : -1;
}

void uAudioBrowser::selectRow(int row) {
    if (row < 0) {
        m_list->setCurrentIndex(QModelIndex());
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, cCartListModel::ColumnCart);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

QString uAudioBrowser::SelectedReference() const {
    const int row = SelectedRow();
    return row < 0 ? m_reference : m_model->Reference(row);
}

void uAudioBrowser::SetSelectedReference(const QString& reference) {
    const QString cart = reference.trimmed();
    m_model->Follow();
    if (m_model->RowOf(cart) < 0 && m_store && m_store->PositionOf(cart) >= 0)
        m_search->clear();
    m_reference = cart;
    selectRow(m_model->RowOf(cart));
    showSelection();
}

void uAudioBrowser::showSelection() {
    const int row = SelectedRow();
    if (row >= 0)
        m_reference = m_model->Reference(row);
    m_display->SetItem(row >= 0 && m_store ? m_store->GetItem(m_reference, 3) : nullptr);
}

QStringList uAudioBrowser::ShownReferences() const {
    QStringList shown;
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown.append(m_model->Reference(row));
    return shown;
}

QString uAudioBrowser::LengthText(const QString& reference) const {
    return m_model->Lengths().Known(reference);
}

void uAudioBrowser::ChooseSelected() {
    if (const int row = SelectedRow(); row >= 0)
        emit ItemChosen(m_model->Reference(row));
}

void uAudioBrowser::PreviewSelected() {
    if (const int row = SelectedRow(); row >= 0)
        emit PlayItemRequest(m_model->Reference(row));
}

void uAudioBrowser::SendSelectedToPad() {
    if (!m_store)
        return;
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const ItemListPtr items = IItemList::Create();
    for (const QModelIndex& row : selected)
        items->Add(m_store->GetItem(m_model->Reference(row.row()), 3));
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
        const int row = SelectedRow();
        const int next = row < 0 ? 0 : key->key() == Qt::Key_Down ? row + 1 : row - 1;
        if (next >= 0 && next < m_model->rowCount())
            selectRow(next);
        return true;
    }
    return false;
}
