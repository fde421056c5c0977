/*
 * Puts the operator seam on Qt widgets and keeps Qt's stock texts in the program's language.
 * UseQtTexts keeps a single translator as a named direct child of the application, with a dynamic
 * property recording whether it is installed, so repeated calls neither stack translators nor
 * reload the file. MsgBox and InputBox widen their dialogs by TitleBarWidth so a short message
 * never cuts its title. Each dialog is modal: exec() blocks until the operator answers, and a
 * cancel becomes MsgResult::Cancel, MsgResult::No or std::nullopt.
 */
#include "velbend/ui/qt_operator.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTranslator>

namespace velbend {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The application's translator of Qt's own texts, and whether it is installed.
const char* const kQtTexts = "velbendQtTexts";
const char* const kInstalled = "installed";

// Title bars set their caption larger than a window's text, in bold.
constexpr double kTitleFontScale = 1.25;
// The window's icon and three title-bar buttons with their spacing.
constexpr int kTitleBarButtons = 160;

}  // namespace

// The one-argument form looks in Qt's own translations folder.
bool UseQtTexts(int16_t language) { return UseQtTexts(language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)); }

bool UseQtTexts(int16_t language, const QString& folder) {
    // Without an application object there is nothing to install on, so the call reports failure.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // The translator is found by its object name, or created as a child of the application, which
    // then owns and deletes it.
    auto* t = app->findChild<QTranslator*>(kQtTexts, Qt::FindDirectChildrenOnly);
    if (!t) {
        t = new QTranslator(app);
        t->setObjectName(kQtTexts);
    }
    const bool installed = t->property(kInstalled).toBool();
    // Every language other than 0 means English: the translator is removed if it was installed,
    // which always succeeds.
    if (language != 0) {
        if (installed) QCoreApplication::removeTranslator(t);
        t->setProperty(kInstalled, false);
        return true;
    }
    // Already installed: nothing is loaded again.
    if (installed) return true;
    // A missing or unreadable file leaves the property false, so a later call tries to load it
    // again.
    if (!t->load(QStringLiteral("qtbase_zh_CN"), folder)) return false;
    QCoreApplication::installTranslator(t);
    t->setProperty(kInstalled, true);
    return true;
}

int TitleBarWidth(const QString& title) {
    QFont f = QApplication::font();
    f.setBold(true);
    // pointSizeF() is -1 for a font sized in pixels, so that font is only made bold. Example: a 9
    // pt font becomes 11.25 pt bold.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * kTitleFontScale);
    return QFontMetrics(f).horizontalAdvance(title) + kTitleBarButtons;
}

MsgResult QtOperator::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                             const std::string& title) {
    QMessageBox box(parent_);
    // An empty title is the program's own name, as a message box's default.
    box.setWindowTitle(title.empty() ? QGuiApplication::applicationDisplayName() : Q(title));
    box.setText(Q(text));
    switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    // A short message's box would cut its title: the box takes the width the
    // whole title needs (the box sizes itself to its layout's least width).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A fixed-width, zero-height spacer on a new bottom row spanning every column forces the
        // layout's least width up to the title's need.
        grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
        case QMessageBox::Cancel: return MsgResult::Cancel;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        // Any other result, such as Ok, counts as No for a Yes/No box and as Ok otherwise.
        default: return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
    }
}

std::optional<std::string> QtOperator::InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) {
    QInputDialog dlg(parent_);
    dlg.setWindowTitle(Q(title));
    dlg.setLabelText(Q(prompt));
    dlg.setTextValue(Q(defaultText));
    // The input dialog has no grid to widen, so its least width is set directly.
    dlg.setMinimumWidth(TitleBarWidth(dlg.windowTitle()));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue().toStdString();
}

std::optional<std::string> QtOperator::OpenFileDialog(const std::string& title, const std::string& filter,
                                                      const std::string& defaultName) {
    QFileDialog dlg(parent_, Q(title), QString(), Q(filter));
    // Qt's own dialog is used instead of the platform's native one.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // The name filters match without regard to case: "*.DXF" as well as "*.dxf".
    if (!defaultName.empty()) dlg.selectFile(Q(defaultName));
    // A cancelled dialog, or one with nothing chosen, gives nullopt; otherwise the first chosen
    // path.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

std::optional<std::string> QtOperator::SaveFileDialog(const std::string& title, const std::string& filter,
                                                      const std::string& defaultName) {
    QFileDialog dlg(parent_, Q(title), QString(), Q(filter));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Save mode accepts a name that does not exist yet, unlike the ExistingFile mode used for
    // opening.
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!defaultName.empty()) dlg.selectFile(Q(defaultName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

}  // namespace velbend
