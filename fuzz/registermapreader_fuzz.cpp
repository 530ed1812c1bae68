// Feeds arbitrary file contents to the XML register-map reader and checks that
// every register it builds is a whole byte of well-formed fields.

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"
#include "device/registers/registermapreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString &mapPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("map.xml"));
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The fields lie side by side from bit 0 and cover exactly the 8 bits.
void checkRegister(const I2CRegister *reg)
{
    check(reg->m_width == 8);
    check(!reg->m_fields.isEmpty());
    int position = 0;
    for (const I2CField *field : reg->m_fields) {
        check(field->m_lsb == position);
        check(field->m_bits <= 8 - position);
        check(field->m_bits == 16 || field->m_value < (1u << field->m_bits));
        position += field->m_bits;
    }
    check(position == 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(mapPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    RegisterMapReader reader(mapPath());
    check(reader.errorString().startsWith(QStringLiteral("Error: ")));
    const QList<I2CRegister *> registers = reader.registers();
    for (int i = 0; i < registers.size(); ++i) {
        checkRegister(registers.at(i));
        check(i == 0 || registers.at(i - 1)->m_address <= registers.at(i)->m_address);
    }
    qDeleteAll(registers);

    // Steps over the top-level elements; it stops at the first non-element.
    QString text;
    for (int i = 0; i < 64; ++i)
        reader.readNext(text);
    return 0;
}
