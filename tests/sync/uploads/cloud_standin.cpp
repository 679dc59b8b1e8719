// A stand-in for the cloud report service's command-line client: it records each call
// (its arguments, its standard input, the request file it names, the rights of the answer
// file's folder) as call<N>.txt in $HQ_STANDIN_DIR and writes the answer file from
// $HQ_STANDIN_ANSWER, after $HQ_STANDIN_SLEEP_MS; with $HQ_STANDIN_NO_ANSWER it writes none.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    const QByteArray input = in.readAll();

    const QDir dir(qEnvironmentVariable("HQ_STANDIN_DIR"));
    int n = 1;
    while (QFileInfo::exists(dir.filePath(QStringLiteral("call%1.txt").arg(n))))
        ++n;
    QFile log(dir.filePath(QStringLiteral("call%1.txt").arg(n)));
    if (!log.open(QIODevice::WriteOnly))
        return 2;
    log.write("ARGS\n");
    for (const QString& a : args)
        log.write(a.toUtf8() + '\n');
    log.write("INPUT\n" + input);
    if (!args.isEmpty()) {
        const QFileInfo answer(args[0]);
        log.write("FOLDER " + QByteArray::number(int(QFile::permissions(answer.absolutePath())), 16) + '\n');
        for (const QString& a : args.mid(1)) {
            const QFileInfo f(a);
            if (f.isFile() && f.absolutePath() == answer.absolutePath()) {
                QFile r(a);
                r.open(QIODevice::ReadOnly);
                log.write("REQUEST " + f.fileName().left(3).toUtf8() + '\n' + r.readAll());
            }
        }
    }
    log.close();
    if (const int ms = qEnvironmentVariableIntValue("HQ_STANDIN_SLEEP_MS"); ms > 0)
        QThread::msleep(ulong(ms));
    if (qEnvironmentVariableIsSet("HQ_STANDIN_NO_ANSWER") || args.isEmpty())
        return 0;
    QFile from(qEnvironmentVariable("HQ_STANDIN_ANSWER")), to(args[0]);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
        return 3;
    to.write(from.readAll());
    return 0;
}
