#include "ui/widgets/filenamelineedit.h"

#include "style.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

namespace {

const char context[] = "Dialog_ExportParams";

// The characters a file name may not hold, in the order the hint names them.
const QString &forbiddenSymbols()
{
    static const QString symbols = QStringLiteral("/<>:\"\\|?*");
    return symbols;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// "." and ".." name the folder itself or its parent: joined to a folder they leave it.
bool isFolderReference(const QString &text)
{
    return text == QLatin1String(".") || text == QLatin1String("..");
}

} // namespace

FileNameLineEdit::FileNameLineEdit(const QString &name, QWidget *parent) : VorLineEdit(parent)
{
    setValidatorRegexp(QStringLiteral("[^\\\\/<>:\"|?*\\x00-\\x1F\\x7F]+"));
    setText(name.isEmpty() ? defaultName() : name + QLatin1Char(' ') + currentTimestamp());
    connect(this, &QLineEdit::textChanged, this, &FileNameLineEdit::onTextChanged);
    Style::instance()->setupLineEdit(this, 22, 255);
}

QString FileNameLineEdit::defaultName()
{
    return QCoreApplication::translate(context, "Video_project_%1").arg(currentTimestamp());
}

QString FileNameLineEdit::currentTimestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
}

bool FileNameLineEdit::isTextAcceptable(const QString &text) const
{
    return !isFolderReference(text);
}

void FileNameLineEdit::onTextChanged()
{
    if (isValid()) {
        setHintText(QString());
        return;
    }
    const QString current = text();
    if (isFolderReference(current)) {
        setHintText(QCoreApplication::translate(context, "Unacceptable name:") + QLatin1Char(' ') +
                    current);
        return;
    }
    QStringList found;
    for (const QChar symbol : forbiddenSymbols()) {
        if (current.contains(symbol))
            found << QString(symbol);
    }
    // Control characters have no glyph of their own: they are named by their code, in the order
    // they first occur.
    for (const QChar c : current) {
        const QString code =
            QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        if (isControl(c) && !found.contains(code))
            found << code;
    }
    setHintText(QCoreApplication::translate(context, "Unacceptable symbols:") + QLatin1Char(' ') +
                found.join(QStringLiteral(", ")));
}
