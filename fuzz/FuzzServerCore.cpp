/*
 * Builds the one server document the harnesses exercise and cuts raw fuzz input into typed
 * arguments. documentWithPorts() resets and fills the same object that document() returns, so
 * whatever that document held before is gone afterwards. The take functions share a cursor: both
 * move data forward and shrink size by the bytes they use, so the order of calls decides which
 * bytes mean what.
 */
#include "FuzzServerCore.h"

#include "server/core/CDoc.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/ServerMessageBox.h"
#include "server/core/TagValueLock.h"

#include <QDir>
#include <QStringList>
#include <memory>

namespace FuzzServerCore
{

CDoc &document()
{
    static std::unique_ptr<CDoc> doc = [] {
        static QByteArray folder = QDir::tempPath().toLocal8Bit() + "/korvel-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        // Registered while doc is still being initialised, so at exit the document is destroyed
        // first, then the folder is removed, and only then is the folder string freed.
        std::atexit([] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        ::setenv("KORVEL_HOME", folder.constData(), 1);
        ServerMessageBox::setPresenter([](ServerMessageBox::Icon, const QString &, const QString &,
                                           ServerMessageBox::Buttons) { return ServerMessageBox::AnswerOk; });
        auto d = std::make_unique<CDoc>();
        // No data link in the folder: the database does not open, the tree
        // of a first start is there all the same.
        d->onNewDocument();
        return d;
    }();
    return *doc;
}

QByteArray documentWithPorts(const QStringList &ports)
{
    CDoc &doc = document();
    doc.onNewDocument();
    for (const QString &port : ports) {
        auto tag = std::dynamic_pointer_cast<OKorvelServerTag>(
            doc.findItem(QStringLiteral("Comm_Ports.Comm_Port_Settings")));
        check(tag != nullptr);
        {
            // The lock covers setValue() alone; it is released before onClientWrite() runs.
            TagValueLock lock;
            tag->setValue(QStringLiteral("Communications port = ") + port);
        }
        check(tag->onClientWrite());
    }
    return doc.serialize();
}

QString takeText(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return {};
    size_t length = data[0];
    ++data;
    --size;
    // A length beyond the input is cut: length byte 5 with 3 bytes left gives 3 characters.
    length = std::min(length, size);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(length));
    data += length;
    size -= length;
    return text;
}

// Big-endian, and short input gives a shorter number: asked for 2 bytes, 01 02 gives 258, a lone
// 05 gives 5, and no input gives 0.
uint32_t takeNumber(const uint8_t *&data, size_t &size, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes && size > 0; ++i) {
        value = (value << 8) | *data;
        ++data;
        --size;
    }
    return value;
}

} // namespace FuzzServerCore
