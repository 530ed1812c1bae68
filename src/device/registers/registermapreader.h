#pragma once

#include <QDomDocument>
#include <QDomNode>
#include <QFile>
#include <QList>
#include <QString>

class I2CField;
class I2CRegister;

// Builds registers and their fields from a register map in an XML file.
class RegisterMapReader
{
public:
    explicit RegisterMapReader(const QString &fileName);

    bool hasError() const;
    QString errorString() const;
    // New objects on every call, owned by the caller, sorted by address.
    QList<I2CRegister *> registers() const;
    // Steps over the document element's children while they are elements.
    RegisterMapReader &readNext(QString &text);

private:
    static I2CRegister *parseRegister(const QDomElement &reg);
    static QList<I2CField *> parseFields(QDomElement first);

    QDomDocument m_document;
    QFile m_file;
    bool m_error = false;
    QDomNode m_current;
    QString m_errorString;
};
