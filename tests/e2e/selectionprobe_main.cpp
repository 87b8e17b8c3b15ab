// What any other program of the desktop finds in an X selection: given
// "primary" or "clipboard", prints the formats offered, one a line, then a
// line "--", then the text.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QClipboard::Mode mode
        = which == QLatin1String("clipboard") ? QClipboard::Clipboard : QClipboard::Selection;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    QTextStream out(stdout);
    if (data) {
        for (const QString& format : data->formats())
            out << format << '\n';
    }
    out << "--\n" << (data ? data->text() : QString());
    return 0;
}
