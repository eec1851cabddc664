// SPDX-License-Identifier: MIT
#include "ui/Unit1.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include "core/error.hpp"
#include "core/files_list_load.hpp"
#include "core/given_files.hpp"
#include "core/number_mask.hpp"
#include "core/rename_run.hpp"
#include "ui/Unit2.hpp"
#include "ui/Unit3.hpp"
#include "ui/accessibility.hpp"
#include "ui/bytes_text.hpp"
#include "ui/caption_apply.hpp"
#include "ui/captions.hpp"
#include "ui/check_accessibles.hpp"
#include "ui/count_label.hpp"
#include "ui/elided_label.hpp"
#include "ui/error_guard.hpp"
#include "ui/keys.hpp"
#include "ui/list_box.hpp"
#include "ui/placing.hpp"
#include "ui/plain_text.hpp"
#include "ui/qt_translation.hpp"
#include "ui/queued_input.hpp"
#include "ui/row_height_delegate.hpp"

namespace brismont::ui {
namespace {

// The colours the old toolkit named clMaroon, clNavy and clInactiveBorder.
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kInactiveBorder(0xD4, 0xD0, 0xC8);
// The links' colour on a dark palette: a light blue, over 5:1 against the dark windows of the
// desktops' themes (#323232 and darker), where navy would stand at barely 1.3:1.
const QColor kLinkOnDark(0x8A, 0xB4, 0xF8);

// A run paints its progress at most once a screen frame: painting every file would cost more
// than the renames, and no eye sees more than one frame.
constexpr qint64 kFrameMs = 16;

// A long list of folders would make a box taller than the screen.
constexpr std::size_t kFoldersNamed = 10;

// Why files handed over fill nothing, in the language of the moment.
QString given_files_message(const GivenFiles& given, Language language) {
  const QString first = given.named.empty() ? QString() : text_of(given.named.front());
  switch (given.refusal) {
    case GivenRefusal::several_folders: {
      QStringList folders;
      for (std::size_t i = 0; i < given.named.size() && i < kFoldersNamed; ++i)
        folders << text_of(given.named[i]);
      if (given.named.size() > kFoldersNamed)
        folders << message(Message::given_more_folders, language)
                       .arg(given.named.size() - kFoldersNamed);
      return message(Message::given_several_folders, language).arg(folders.join(QLatin1Char('\n')));
    }
    case GivenRefusal::missing: return message(Message::given_missing, language).arg(first);
    case GivenRefusal::unreachable:
      return message(Message::given_unreachable, language)
          .arg(first, system_error_text(given.error_number, language));
    case GivenRefusal::not_regular: return message(Message::given_not_regular, language).arg(first);
    case GivenRefusal::not_local: return message(Message::given_not_local, language).arg(first);
    case GivenRefusal::none: break;
  }
  return {};
}

// Why the undo file of a run is not where the user chose it, in the language of the moment.
QString undo_lost_message(const UndoFileLost& lost, Language language) {
  if (lost.kind() == UndoFileLost::Kind::records_elsewhere)
    return message(Message::undo_records_elsewhere, language)
        .arg(text_of(lost.path()), text_of(lost.records_path()));
  return message(Message::undo_file_lost, language).arg(text_of(lost.path()));
}

// The files of a drag, as the file manager wrote them: the bytes of its URI list, never decoded
// through a character set.
std::vector<std::string> dropped_uris(const QMimeData& data) {
  const QByteArray list = data.data(QStringLiteral("text/uri-list"));
  return uri_list(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
}

// A drag whose URI list names no file (empty, or comments and blank lines only) is no drop of
// files: refused as any other drag is.
bool names_files(const QMimeData& data) {
  return data.hasFormat(QStringLiteral("text/uri-list")) && !dropped_uris(data).empty();
}

// Only the names are read: a drop never moves the files, whatever the source proposes.
bool take_as_copy(QDropEvent& event) {
  for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event.possibleActions() & action) {
      event.setDropAction(action);
      event.accept();
      return true;
    }
  }
  event.ignore();
  return false;
}

}  // namespace

// What the run shows while it works, and the questions it asks.
class TForm1::RunView final : public RunObserver {
 public:
  explicit RunView(TForm1& form) : form_(form) { clock_.start(); }

  std::optional<std::string> choose_undo_file() override {
    return form_.platform_.save_file(&form_, form_.SaveDialog1);
  }
  bool continue_without_undo(UndoQuestion question) override {
    settle();
    const Message text = question == UndoQuestion::test_save_left_no_file
                             ? Message::undo_test_save_left_no_file
                             : Message::undo_dialog_cancelled;
    return form_.platform_.ask_warning(&form_, message(text, form_.language()));
  }
  void progress_changed(int position) override {
    progress_ = position;
    paint_when_due();
  }
  void renamed_count_changed(std::size_t count) override {
    count_ = count;
    paint_when_due();
  }
  void reread_chooser() override {
    paint();
    form_.form3_->reread();
  }

  /// Shows the values as they stand, at once.
  void paint() {
    form_.ProgressBar1->setValue(progress_);
    form_.Label9->setText(QString::number(count_));
    // Painted in place: the run holds the thread, and handing it to the event loop would let a
    // click start another command in the middle of the run.
    form_.ProgressBar1->repaint();
    form_.Label9->repaint();
    painted_at_ = clock_.elapsed();
  }

  /// Before a question or an error box, and at the end: shows the true values, and drops the
  /// input made while the run held the thread, so that none of it answers the box or starts a
  /// command afterwards.
  void settle() {
    paint();
    drop_queued_input();
  }

 private:
  void paint_when_due() {
    if (clock_.elapsed() - painted_at_ >= kFrameMs) paint();
  }

  TForm1& form_;
  QElapsedTimer clock_;
  qint64 painted_at_ = -kFrameMs;
  int progress_ = 0;
  std::size_t count_ = 0;
};

TForm1::TForm1(Platform& platform) : platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kAppTitle);
  // A fixed border with a minimise box but no maximise box.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  build_layout();
  build_menu();
  set_interface_language(Language::english);  // the program starts in English every time
  apply_captions(Language::english);
  SaveDialog1.default_suffix = QStringLiteral("ubk");
  connect_handlers();
  accept_file_drops();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ListBox1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::set_windows(TForm2* form2, TForm3* form3) {
  form2_ = form2;
  form3_ = form3;
}

void TForm1::build_layout() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(385, 303);
  setCentralWidget(client);

  Bevel2 = make_bevel(client, "Bevel2", {8, 240, 185, 57});
  Bevel3 = make_bevel(client, "Bevel3", {200, 240, 177, 57});
  Bevel1 = make_bevel(client, "Bevel1", {8, 0, 369, 233});

  // A folder too long for its place shows both its ends; its tooltip holds it whole.
  Label3 = place(new ElidedLabel(prompt_caption(Language::english), client), "Label3",
                 {16, 8, 353, 13});
  Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label3->setAutoFillBackground(true);
  {
    QPalette p = Label3->palette();
    p.setColor(QPalette::WindowText, kMaroon);
    p.setColor(QPalette::Window, kInactiveBorder);
    Label3->setPalette(p);
  }
  Label4 = auto_label(new QLabel(client), "Label4", {144, 248});
  Label6 = auto_label(new QLabel(client), "Label6", {24, 248});
  Label7 = place(new CountLabel(QStringLiteral("0"), {160, 248, 25, 13}, client), "Label7",
                 {160, 248, 25, 13});
  Label9 = place(new CountLabel(QStringLiteral("0"), {112, 248, 25, 13}, client), "Label9",
                 {112, 248, 25, 13});
  Label14 = auto_label(new QLabel(client), "Label14", {208, 248});

  for (LinkLabel** link : {&Label16, &Label17}) {
    *link = new LinkLabel(client);
    (*link)->setCursor(Qt::PointingHandCursor);
    (*link)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = (*link)->font();
    f.setUnderline(true);
    (*link)->setFont(f);
  }
  colour_links();
  // The contact addresses are the same in both languages.
  Label16->setText(QStringLiteral(BRISMONT_EMAIL));
  auto_label(Label16, "Label16", {232, 264});
  Label17->setText(QStringLiteral(BRISMONT_HOMEPAGE));
  auto_label(Label17, "Label17", {229, 280});
  Label15 = place(new QLabel(client), "Label15", {279, 248, 90, 13});
  Label15->setAlignment(Qt::AlignRight | Qt::AlignTop);

  Button1 = place(new QPushButton(client), "Button1", {200, 152, 169, 57});
  {
    QFont f = Button1->font();
    f.setBold(true);
    f.setUnderline(true);
    Button1->setFont(f);
  }
  Button1->setEnabled(false);
  Button5 = place(new QPushButton(client), "Button5", {24, 272, 161, 17});
  Button5->setEnabled(false);
  for (QPushButton* b : {Button1, Button5}) b->setAutoDefault(false);

  ListBox1 = place(new RenameListView(client), "ListBox1", {16, 32, 177, 177});
  as_list_box(ListBox1, &model_, new RowHeightDelegate(13, ListBox1));
  tell_current_row_on_focus(*ListBox1);

  Edit1 = place(new TargetEdit(client), "Edit1", {24, 104, 89, 19});
  Edit1->hide();

  GroupBox1 = place(new QGroupBox(client), "GroupBox1", {200, 32, 169, 89});
  // The next name until a mask is typed: the same in both languages.
  // A long next name shows its ends (the number) and the rest in its tooltip.
  Label10 = place(new ElidedLabel(QStringLiteral("..."), GroupBox1), "Label10", {64, 40, 97, 13});
  Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label11 = auto_label(new QLabel(GroupBox1), "Label11", {8, 40});
  Edit2 = place(new QLineEdit(GroupBox1), "Edit2", {8, 16, 153, 21});
  Button4 = place(new QPushButton(GroupBox1), "Button4", {8, 64, 153, 17});
  Button4->setEnabled(false);
  Button4->setAutoDefault(false);

  ProgressBar1 = place(new QProgressBar(client), "ProgressBar1", {16, 216, 353, 8});
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  CheckBox1 = place(new QCheckBox(client), "CheckBox1", {216, 128, 145, 17});
  keep_check_box_visible(*CheckBox1);

  show_labels_as_plain_text(client);
  show_tooltip_as_plain_text(Label3);  // the folder again

  // Edit1 lies above the list it edits.
  Edit1->raise();
  // The contact links come last, before the chain starts again at "Begin renaming".
  set_tab_order({Button1, Button5, ListBox1, Edit1, Edit2, Button4, CheckBox1, Label16, Label17});
}

void TForm1::colour_links() {
  const QColor colour = palette_is_dark(QApplication::palette()) ? kLinkOnDark : kNavy;
  for (LinkLabel* link : {Label16, Label17}) {
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, colour);
    link->setPalette(p);
  }
  if (CheckBox1 != nullptr) keep_check_box_visible(*CheckBox1);
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A desktop that turns dark (or light) while the program runs changes the links with it.
  if (event->type() == QEvent::ApplicationPaletteChange) colour_links();
}

void TForm1::build_menu() {
  N1 = menuBar()->addMenu(QString());
  N1->setObjectName(QStringLiteral("N1"));
  N3 = N1->addAction(QString());
  N4 = N1->addAction(QString());
  N5 = N1->addAction(QString());
  N2 = add_check_menu(*menuBar());
  N2->setObjectName(QStringLiteral("N2"));
  // Told to a screen reader as check boxes with their marks.
  N6 = add_check_item(*N2);
  N7 = add_check_item(*N2);
  N3->setObjectName(QStringLiteral("N3"));
  N4->setObjectName(QStringLiteral("N4"));
  N5->setObjectName(QStringLiteral("N5"));
  N6->setObjectName(QStringLiteral("N6"));
  N7->setObjectName(QStringLiteral("N7"));
  // Plain check items, not a group: each language command sets both marks itself.
  N6->setChecked(true);
}

void TForm1::connect_handlers() {
  connect(N3, &QAction::triggered, this, &TForm1::N3Click);
  connect(N4, &QAction::triggered, this, &TForm1::N4Click);
  connect(N5, &QAction::triggered, this, &TForm1::N5Click);
  connect(N6, &QAction::triggered, this, &TForm1::N6Click);
  connect(N7, &QAction::triggered, this, &TForm1::N7Click);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Edit2, &QLineEdit::textChanged, this, &TForm1::Edit2Change);
  connect(ListBox1, &RenameListView::doubleClicked, this, &TForm1::ListBox1DblClick);
  connect(ListBox1, &RenameListView::keyDown, this, &TForm1::ListBox1KeyDown);
  connect(Edit1, &TargetEdit::keyDown, this, &TForm1::Edit1KeyDown);
  connect(Label16, &LinkLabel::clicked, this, &TForm1::Label16Click);
  connect(Label17, &LinkLabel::clicked, this, &TForm1::Label17Click);
}

Language TForm1::language() const {
  return N7->isChecked() ? Language::russian : Language::english;
}

void TForm1::apply_captions(Language language) {
  // The folder label keeps a chosen folder; only the prompt before one changes its language.
  const Language other = language == Language::russian ? Language::english : Language::russian;
  if (Label3->text() == prompt_caption(other)) Label3->setText(prompt_caption(language));
  ui::apply_captions(*this, Window::Form1, language,
                     {{"SaveDialog1", &SaveDialog1}, {"OpenDialog1", &OpenDialog1}});
  fit_count_rooms();
}

void TForm1::fit_count_rooms() {
  // A pixel of air between a count and its neighbours, and inside the frame's own line.
  constexpr int kAir = 2;
  const int frame_right = Bevel2->geometry().left() + Bevel2->contentsRect().right();
  Label9->set_room(Label6->geometry().right() + kAir, Label4->geometry().left() - kAir);
  Label7->set_room(Label4->geometry().right() + kAir, frame_right - kAir);
}

void TForm1::switch_rus() { switch_language(Language::russian); }

void TForm1::switch_eng() { switch_language(Language::english); }

void TForm1::switch_language(Language language) {
  set_interface_language(language);  // Qt's own texts first, so the dialogs set below take them
  // Each window's slice, in the order of the caption table.
  apply_captions(language);
  form3_->apply_captions(language);
  form2_->apply_captions(language);
}

void TForm1::N6Click() {
  N6->setChecked(true);
  N7->setChecked(false);
  switch_eng();
}

void TForm1::N7Click() {
  N7->setChecked(true);
  N6->setChecked(false);
  switch_rus();
}

void TForm1::show_workspace() {
  if (workspace_.folder_chosen) {
    Label3->setText(text_of(workspace_.folder));
    Label3->setToolTip(text_of(workspace_.folder));
  }
  Label7->setText(QString::number(workspace_.file_count));
  Label9->setText(QString::number(workspace_.renamed_count));
}

template <class Change>
bool TForm1::change_rows(Change&& change) {
  const bool done = guarded(platform_, this, [&] { model_.reset_around(change); });
  show_workspace();
  return done;
}

void TForm1::fill_from_chooser(const std::vector<ChooserEntry>& entries,
                               const std::string& selected_path, bool duplicate_names) {
  change_rows([&] { fill_from_chosen(workspace_, entries, selected_path, duplicate_names); });
  Button1->setEnabled(true);
  Button5->setEnabled(false);
}

void TForm1::N3Click() {
  guarded(platform_, this, [&] { form3_->show_chooser(); });
}

void TForm1::N4Click() {
  // During a run (a press from an assistive tool), no list replaces the one the run works on.
  if (running_) return;
  std::optional<std::string> path = platform_.open_file(this, OpenDialog1);
  if (!path) return;
  LoadReport report;
  if (change_rows([&] { report = load_files_list_reporting(workspace_, *path); }) &&
      report.kind == LoadedKind::undo) {
    Button1->setEnabled(true);
    Button5->setEnabled(false);
    // The list stays as loaded; the warning says why it may not turn the run back.
    if (report.warning) {
      const Message text = report.warning->kind == LoadWarning::Kind::chain_in_run_order
                               ? Message::chain_in_run_order
                               : Message::chain_in_file_order;
      platform_.show_warning(this, message(text, language()).arg(text_of(report.warning->name)));
    }
  }
}

void TForm1::N5Click() { close(); }

void TForm1::Button1Click() {
  // A press that reaches the window during a run (from an assistive tool, while a dialog of the
  // run is shown) starts no second run over the first one's undo file.
  if (running_) return;
  const QScopedValueRollback running(running_, true);
  Button5->setEnabled(false);
  Label9->setText(QStringLiteral("0"));
  RunView view(*this);
  const bool ended = guarded(platform_, this, [&] {
    try {
      form2_->change_results([&](ResultLists& results) {
        begin_renaming(workspace_, CheckBox1->isChecked(), view, results);
      });
    } catch (const UndoFileLost& lost) {
      view.settle();
      // Shown the default way, as any error that ends a run, in the language of this moment.
      throw Error(undo_lost_message(lost, language()).toUtf8().toStdString());
    } catch (...) {
      view.settle();  // the error box shows the true counts, and takes no input of the run
      throw;
    }
    view.settle();
  });
  if (ended) Button5->setEnabled(true);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The run cannot be cut short; a close asked for during it is dropped with the other input.
  if (running_) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TForm1::Button4Click() {
  guarded(platform_, this, [&] {
    autofill(workspace_.list, bytes_of(Edit2->text()));
    model_.rows_rewritten(0, model_.rowCount() - 1);
  });
}

void TForm1::Button5Click() {
  guarded(platform_, this, [&] {
    form2_->show_results(message(Message::results_heading, language()) + Label3->text());
  });
}

void TForm1::Edit2Change() {
  guarded(platform_, this, [&] {
    const MaskPreview preview = preview_mask(bytes_of(Edit2->text()),
                                             workspace_.list.row_count(), Button4->isEnabled());
    Label10->setText(text_of(preview.next_name));
    Button4->setEnabled(preview.fill_enabled);
  });
}

void TForm1::ListBox1DblClick() { showit(); }

void TForm1::ListBox1KeyDown(int key) {
  if (is_enter(key)) showit();
}

void TForm1::showit() {
  const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  const int row = selected.first().row();
  const std::size_t pairs = workspace_.list.pair_count();
  if (row % 2 != 1 || static_cast<std::size_t>(row / 2) >= pairs) return;
  // The row's rectangle in the list's client area, also when it is scrolled out of view.
  const QRect r = ListBox1->visualRect(selected.first());
  const QPoint client = ListBox1->pos() + ListBox1->viewport()->pos();
  Edit1->setGeometry(client.x() + r.left() + 3, client.y() + r.top(), r.width(), r.height());
  edited_row_ = row;
  // The editor takes the focus before the list is disabled: a disabled list would hand it on
  // to the next field first, and a screen reader would announce that field instead. It takes
  // the row's text only then: a screen reader that hears of the text of a field before the
  // field's focus makes it its place silently, and never says the field's name.
  Edit1->show();
  Edit1->setFocus();
  Edit1->setText(text_of(workspace_.list.row(static_cast<std::size_t>(row))));
  Edit1->selectAll();
  ListBox1->setEnabled(false);
}

void TForm1::Edit1KeyDown(int key) {
  if (is_enter(key)) {
    const bool written = guarded(platform_, this, [&] {
      const auto row = static_cast<std::size_t>(edited_row_);
      const std::string text = bytes_of(Edit1->text());
      if (row == workspace_.list.row_count()) {
        model_.append_around([&] { workspace_.list.write_row(row, text); });
      } else {
        // A row past the end is refused by write_row itself: it throws the error the guard shows
        // ("Unable to insert a line"), and the views are told nothing.
        workspace_.list.write_row(row, text);
        model_.rows_rewritten(edited_row_, edited_row_);
      }
    });
    if (!written) return;  // the editor stays open; Esc still closes it
  } else if (key != Qt::Key_Escape) {
    return;
  }
  // The list takes the focus back before the editor hides, which would hand it on elsewhere.
  ListBox1->setEnabled(true);
  ListBox1->setFocus();
  Edit1->hide();
}

void TForm1::open_contact(const QString& link, Message failure) {
  // The error text is chosen now, in the language of the moment of the click.
  const QString failed = message(failure, language());
  QPointer<TForm1> self(this);
  platform_.open_link(link, [self, failed] {
    if (self) self->platform_.show_error(self, kErrorTitle, failed);
  });
}

void TForm1::Label16Click() {
  open_contact(QStringLiteral("mailto:" BRISMONT_EMAIL), Message::mail_failed);
}

void TForm1::Label17Click() {
  open_contact(QStringLiteral(BRISMONT_HOMEPAGE "/index.htm"), Message::browser_failed);
}

void TForm1::accept_file_drops() {
  setAcceptDrops(true);
  // Files dropped on an edit field fill the list too, instead of landing there as text.
  Edit1->setAcceptDrops(false);
  Edit2->setAcceptDrops(false);
}

bool TForm1::drops_refused() const {
  return running_ || QApplication::activeModalWidget() != nullptr || Edit1->isVisible();
}

void TForm1::open_given_files(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  guarded(platform_, this, [&] {
    const GivenFiles given = sort_given_files(arguments);
    if (given.refusal != GivenRefusal::none) {
      platform_.show_error(this, kErrorTitle, given_files_message(given, language()));
      return;
    }
    form3_->open_next_at(given.folder);
    if (given.folder_alone) {
      form3_->show_chooser();
      return;
    }
    std::vector<ChooserEntry> entries;
    entries.reserve(given.names.size());
    for (const std::string& name : given.names) entries.push_back({name, true});
    fill_from_chooser(entries, given.folder + given.names.front(), form3_->CheckBox1->isChecked());
  });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (drops_refused() || !names_files(*event->mimeData()))
    event->ignore();
  else
    take_as_copy(*event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (drops_refused())
    event->ignore();
  else
    take_as_copy(*event);
}

void TForm1::dropEvent(QDropEvent* event) {
  if (drops_refused() || !names_files(*event->mimeData()) || !take_as_copy(*event)) {
    event->ignore();
    return;
  }
  // The drop ends first: a message or the chooser shown inside it would keep the file manager
  // waiting for the end of its drag.
  QTimer::singleShot(0, this, [this, uris = dropped_uris(*event->mimeData())] {
    if (!drops_refused()) open_given_files(uris);
  });
}

}  // namespace brismont::ui
