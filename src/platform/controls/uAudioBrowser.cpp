/*
 * Builds a cart-browsing widget from a search box, a table over a cart list model, a display of
 * one cart and three buttons, and keeps the operator's selection as cart references rather than
 * rows. takeSelection copies the table's selection into m_chosen and m_reference. showSelection
 * rebuilds the table's selection from those references after the model resets or follows the
 * store. m_showingSelection stops that rebuild from being read back as the operator's choice.
 * Every action calls the model's Follow first, then reports carts the store no longer holds in
 * message boxes. The list fills only once Start passes the store to the model; Finish or a null
 * store empties it.
 */
#include "uAudioBrowser.h"

#include "CartOrder.h"
#include "MessageBox.h"
#include "cCartLengths.h"
#include "cCartListModel.h"
#include "cCartsToPad.h"
#include "uHDItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Return on the main keyboard and Enter on the keypad both count as Enter.
bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

uAudioBrowser::uAudioBrowser(QWidget* parent) : QWidget(parent) {
    // The model must exist before buildWidgets, which sets it on the table and connects to its
    // signals.
    m_model = new cCartListModel(this);
    buildWidgets();
    // Another program's changes come in by themselves while the list is on screen.
    m_follow.setInterval(kFollowMs);
    // The timer is only configured here: showEvent starts it and hideEvent stops it, so Follow
    // runs on its own only while the widget is shown.
    connect(&m_follow, &QTimer::timeout, m_model, &cCartListModel::Follow);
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
    // m_sizeMode runs from 1 to 3 while the combo's index starts at 0, so the default mode 3
    // selects "Any size".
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
    // Fixed sections with a minimum of 0 let each row be the font's height plus 2 pixels, even
    // below the header's usual minimum.
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionResizeMode(cCartListModel::ColumnTitle,
                                                     QHeaderView::Stretch);
    m_list->setColumnWidth(cCartListModel::ColumnCart, CartColumnWidth(*m_list));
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
    // The cart display is hidden only in size mode 3.
    m_display->setVisible(m_sizeMode != 3);

    connect(m_search, &QLineEdit::textChanged, this, &uAudioBrowser::applyFilter);
    // Both signals feed takeSelection because m_reference follows the current index, which can
    // move without the selection changing.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &uAudioBrowser::takeSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &uAudioBrowser::takeSelection);
    // A double-click acts on the current choice, not on the clicked index itself.
    connect(m_list, &QTableView::doubleClicked, this, [this] { ChooseSelected(); });
    // A list listed anew, or one that took in the store's changes, shows the carts selected
    // where it still shows them.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showSelection();
        if (const QModelIndex current = m_list->currentIndex(); current.isValid())
            m_list->scrollTo(current);
    });
    // showItem(true) reloads the display even for the same cart, since Follow may have taken in
    // changes to that cart.
    connect(m_model, &cCartListModel::Followed, this, [this] {
        showSelection();
        showItem(true);
    });
    connect(&m_model->Lengths(), &cCartLengths::AllRead, this, &uAudioBrowser::LengthsRead);
    // activated fires only on the operator's pick, not on setCurrentIndex in SetSizeMode, so the
    // two never call each other in a loop.
    connect(m_sizeModeBox, &QComboBox::activated, this,
            [this](int index) { SetSizeMode(index + 1); });
    connect(m_preview, &QPushButton::clicked, this, &uAudioBrowser::PreviewSelected);
    connect(m_toPad, &QPushButton::clicked, this, &uAudioBrowser::SendSelectedToPad);
    connect(m_choose, &QPushButton::clicked, this, &uAudioBrowser::ChooseSelected);
}

void uAudioBrowser::SetItemStore(IPlayoutAudio* store) {
    // Setting the same store again is a no-op. A new non-null store is not listed until Start is
    // called.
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
    // A mode outside 1 to 3, or the current mode, changes nothing and raises no signal.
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
    if (m_toPadTransfer)
        m_toPadTransfer->Stop();
    // To Pad is enabled again here as well as in toPadFinished, so it is usable for the next
    // store.
    m_toPad->setEnabled(true);
    // m_chosen is emptied but m_reference is kept, so SelectedReference still returns the last
    // cart.
    m_chosen.clear();
    m_model->SetStore(nullptr);
}

void uAudioBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_follow.start();
}

void uAudioBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_follow.stop();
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

// The carts selected that the search hides are selected no longer.
void uAudioBrowser::applyFilter() {
    m_model->SetSearch(m_search->text());
    // After the search changes, the table's selection holds only rows still listed, so carts the
    // search hides drop out of m_chosen.
    takeSelection();
    // With nothing chosen and a non-empty search, the first match is selected; a search matching
    // no rows clears the selection through selectRow(-1). An empty search leaves the selection
    // empty.
    if (SelectedRow() < 0 && !m_model->Search().isEmpty())
        selectRow(m_model->rowCount() > 0 ? 0 : -1);
}

QString uAudioBrowser::currentChoice() const {
    // The reference counts only while it is also among the carts selected; one given to
    // SetSelectedReference but not listed yields an empty choice.
    return m_chosen.contains(m_reference) ? m_reference : QString();
}

// A cart number of the most digits shows whole, beside the text margins of a cell.
int uAudioBrowser::CartColumnWidth(const QTableView& list) {
    constexpr int kNarrowest = 70;
    const QFontMetrics metrics = list.fontMetrics();
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    // For example, a widest digit of 7 pixels, 10 digits and a focus margin of 1 give 70 + 2·2 + 2
    // = 76, just above the 70-pixel floor.
    return std::max(kNarrowest, widestDigit * int(CartOrder::kMaxNumberDigits) + 2 * margin + 2);
}

int uAudioBrowser::SelectedRow() const {
    const QString cart = currentChoice();
    return cart.isEmpty() ? -1 : m_model->RowOf(cart);
}

// The row alone is selected, whatever keys are held: Ctrl or Shift with Up or Down in the
// search box would otherwise add each row passed to the choice.
void uAudioBrowser::selectRow(int row) {
    // Clearing the current index and the selection emits the selection signals, so takeSelection
    // empties m_chosen.
    if (row < 0) {
        m_list->setCurrentIndex(QModelIndex());
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, cCartListModel::ColumnCart);
    // Going through the selection model with ClearAndSelect keeps the view's own modifier handling
    // out of it.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

// Only the operator's selection counts: the rows' own changes and the selection put back after
// them leave the carts selected as they are.
void uAudioBrowser::takeSelection() {
    // Selections set while showSelection runs, or while the model follows the store, are not the
    // operator's and must not overwrite m_chosen.
    if (m_showingSelection || m_model->Following())
        return;
    const QItemSelectionModel* selection = m_list->selectionModel();
    QList<int> rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    // Sorting and removing duplicates leaves each selected row once, in list order, which
    // showSelection's forward search relies on.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_chosen.clear();
    m_chosen.reserve(rows.size());
    for (const int row : rows)
        m_chosen.append(m_model->Reference(row));
    // The reference moves only to a current row that is also selected; after a Ctrl-click that
    // deselects the current row, the old reference stays.
    if (const QModelIndex current = m_list->currentIndex();
        current.isValid() && selection->isRowSelected(current.row()))
        m_reference = m_model->Reference(current.row());
    showItem(false);
}

// The carts selected come in the list's order, as its rows do: each is looked for from the row
// of the one before.
void uAudioBrowser::showSelection() {
    // The flag is restored when this method returns, so the selection signals raised below find
    // takeSelection switched off.
    const QScopedValueRollback showing(m_showingSelection, true);
    QItemSelection selection;
    const auto selectRows = [&](int first, int last) {
        if (first >= 0)
            selection.select(m_model->index(first, 0),
                             m_model->index(last, cCartListModel::kColumns - 1));
    };
    int first = -1;
    int last = -1;
    int row = 0;
    for (const QString& cart : m_chosen) {
        // Each cart is searched from the previous cart's row. A cart whose row holds another
        // reference is no longer listed and is skipped.
        row = m_model->RowFrom(cart, row);
        if (m_model->Reference(row) != cart)
            continue;
        // Consecutive rows merge into one range: rows 4, 5, 6 and 9 give the ranges 4–6, closed
        // when 9 arrives, and 9–9, closed after the loop.
        if (row != last + 1 || first < 0) {
            selectRows(first, last);
            first = row;
        }
        last = row;
    }
    selectRows(first, last);
    QItemSelectionModel* model = m_list->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    const int current = m_model->RowOf(m_reference);
    // NoUpdate moves the current index without disturbing the selection just built; a reference
    // not listed leaves no current index.
    model->setCurrentIndex(current < 0 ? QModelIndex()
                                       : m_model->index(current, cCartListModel::ColumnCart),
                           QItemSelectionModel::NoUpdate);
    showItem(false);
}

void uAudioBrowser::showItem(bool again) {
    const QString cart = currentChoice();
    // Unless again is true, the display is reloaded only when the chosen cart differs from the one
    // it shows.
    if (cart == m_itemShown && !again)
        return;
    m_itemShown = cart;
    // With no cart or no store, the display is given no item.
    m_display->SetItem(cart.isEmpty() || !m_store ? nullptr : m_store->GetItem(cart, 3));
}

void uAudioBrowser::SetSelectedReference(const QString& reference) {
    const QString cart = reference.trimmed();
    // Following first lets RowOf see the store's latest listing.
    m_model->Follow();
    if (m_model->RowOf(cart) < 0 && m_store && m_store->PositionOf(cart) >= 0)
        m_search->clear();
    m_reference = cart;
    // A cart not listed selects no row, which empties m_chosen, while m_reference keeps the given
    // cart.
    selectRow(m_model->RowOf(cart));
    showItem(true);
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

std::optional<QString> uAudioBrowser::chosenCart() {
    // The store's latest changes are taken in before the cart is checked.
    m_model->Follow();
    const QString cart = currentChoice();
    if (cart.isEmpty() || !m_store)
        return std::nullopt;
    // The deleted cart stays in m_chosen, so each later action reports it again until the operator
    // selects anew.
    if (m_store->PositionOf(cart) < 0) {
        sayDeleted({cart});
        return std::nullopt;
    }
    return cart;
}

void uAudioBrowser::ChooseSelected() {
    if (const std::optional<QString> cart = chosenCart())
        emit ItemChosen(*cart);
}

void uAudioBrowser::PreviewSelected() {
    if (const std::optional<QString> cart = chosenCart())
        emit PlayItemRequest(*cart);
}

void uAudioBrowser::SendSelectedToPad() {
    // A transfer still running blocks a second one. Otherwise the previous transfer object is
    // replaced and destroyed.
    if (!m_store || SendingToPad())
        return;
    m_model->Follow();
    // Every selected cart is handed on, not only the current one; m_padRoom limits how many the
    // pad takes.
    m_toPadTransfer = std::make_unique<cCartsToPad>(*m_store, m_chosen, m_padRoom);
    connect(m_toPadTransfer.get(), &cCartsToPad::Items, this, &uAudioBrowser::ItemsToPad);
    connect(m_toPadTransfer.get(), &cCartsToPad::Finished, this, &uAudioBrowser::toPadFinished);
    // To Pad stays disabled until toPadFinished runs.
    m_toPad->setEnabled(false);
    m_toPadTransfer->Start();
}

bool uAudioBrowser::SendingToPad() const {
    return m_toPadTransfer && m_toPadTransfer->Running();
}

void uAudioBrowser::toPadFinished(const QStringList& deleted, const QStringList& outside,
                                  const QStringList& left) {
    m_toPad->setEnabled(true);
    // Deleted carts, carts outside the range and carts left over are each reported in their own
    // message box, in that order.
    if (!deleted.isEmpty())
        sayDeleted(deleted);
    if (!outside.isEmpty())
        sayOutsideTheRange(outside);
    if (!left.isEmpty())
        sayNotTaken(left);
}

// A cart added before or after it counts from where it stood.
void uAudioBrowser::MoveSelection(int step) {
    m_model->Follow();
    const QString cart = currentChoice();
    // Without a current choice, either direction selects the first row.
    int next = 0;
    if (!cart.isEmpty()) {
        const int at = m_model->RowFrom(cart);
        // When the row found holds another cart, Down takes that row itself and Up the one above.
        // For example, a cart gone from row 5 gives 5 for Down and 4 for Up.
        next = m_model->Reference(at) == cart || step < 0 ? at + step : at;
    }
    // A move past either end, such as Up from row 0, leaves the selection as it is.
    if (next >= 0 && next < m_model->rowCount())
        selectRow(next);
}

// The first carts by number, and how many others there are.
QString uAudioBrowser::named(const QStringList& carts) {
    constexpr qsizetype kNamed = 10;
    QString text = carts.mid(0, kNamed).join(QStringLiteral(", "));
    if (carts.size() > kNamed)
        text += tr(" and %n other(s)", nullptr, int(carts.size() - kNamed));
    return text;
}

void uAudioBrowser::sayDeleted(const QStringList& carts) {
    const QString text =
        carts.size() == 1
            ? tr("Cart %1 is no longer in the store: it has been deleted since it was selected.")
            : tr("Carts %1 are no longer in the store: they have been deleted since they were "
                 "selected.");
    MessageBox::show(text.arg(named(carts)), MessageBox::Buttons::Ok,
                     MessageBox::Icon::Exclamation);
}

// The pad takes only carts of the store's range, as a cart box does.
void uAudioBrowser::sayOutsideTheRange(const QStringList& carts) {
    const QString range =
        m_store ? m_store->LowestCart().trimmed() + tr(" to ") + m_store->HighestCart().trimmed()
                : QString();
    const QString text =
        carts.size() == 1
            ? tr("Cart %1 was not put on the pad: it is not a cart of the store's range, %2.")
            : tr("Carts %1 were not put on the pad: they are not carts of the store's range, "
                 "%2.");
    MessageBox::show(text.arg(named(carts), range), MessageBox::Buttons::Ok,
                     MessageBox::Icon::Exclamation);
}

void uAudioBrowser::sayNotTaken(const QStringList& carts) {
    const QLocale english(QLocale::English);
    const QString text =
        carts.size() == 1
            ? tr("The pad is full: cart %1, the last of the carts selected, was not put on it.")
                  .arg(carts.first())
            : tr("The pad is full: %1 of the carts selected were not put on it, from cart %2 on.")
                  .arg(english.toString(carts.size()), carts.first());
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

bool uAudioBrowser::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are looked at; every other event passes on untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isEnter(*key) && (watched == m_search || watched == m_list)) {
        ChooseSelected();
        // Enter is consumed so the search box or the table does not also handle it.
        return true;
    }
    // Up and Down in the search box move through the carts found.
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        MoveSelection(key->key() == Qt::Key_Down ? 1 : -1);
        // Up and Down are consumed so the search box's cursor does not move; the other keys reach
        // it as usual.
        return true;
    }
    return false;
}
