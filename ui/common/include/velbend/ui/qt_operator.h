// The operator seam on Qt: message boxes with their title, buttons and
// icon, the input box and the open/save file dialogs (Qt's own dialog, the
// filter matched without regard to case).  A box is at least as wide as its
// whole title needs in a window manager's title bar.
#pragma once
#include <cstdint>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "velbend/common/operator.h"

namespace velbend {

// Qt's own texts in the program's language: the stock buttons of the
// message and input boxes (OK, Cancel, Yes, No), the file dialog's.  For
// Chinese (language 0) Qt's Chinese translation qtbase_zh_CN.qm from
// `folder` (by default Qt's translations folder) is installed on the
// application, unless it is installed already; for English it is taken off.
// Without that file the stock texts stay English and nothing else changes.
// True when the stock texts are now those of the language.
bool UseQtTexts(int16_t language);
bool UseQtTexts(int16_t language, const QString& folder);

// The width a window needs for the whole of `title` in its title bar: the
// text in a title bar's bold font, beside the window's icon and its
// minimise, maximise and close buttons.
int TitleBarWidth(const QString& title);

class QtOperator : public Operator {
public:
    // Boxes are centred on `parent` (the main window once it exists).
    void SetParent(QWidget* parent) { parent_ = parent; }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& defaultName) override;
    std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& defaultName) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace velbend
