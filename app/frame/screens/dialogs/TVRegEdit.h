#pragma once

#include "RegistryStore.h"

#include <QLineEdit>

namespace tintor
{

// Single-line edit whose text is kept in the edit-field key under the control's object name.
// FieldName, Column and IsString are declared for the screens' designers but not used.
class TVRegEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName MEMBER fieldName_)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE setDefaultValue)
    Q_PROPERTY(int Column MEMBER column_)
    Q_PROPERTY(bool IsString MEMBER isString_)

public:
    TVRegEdit(QWidget *parent, RegistryStore &store);

    QString DefaultValue() const { return defaultValue_; }
    void setDefaultValue(const QString &value) { defaultValue_ = value; }

    // Writes the text under the object name (text in a binary value).
    RegWriteResult save();
    // The stored text ("" when none); the caller decides about the default.
    QString load() const;
    // Puts the stored text into the field, or DefaultValue when the stored text is empty.
    void loadWithDefault();

private:
    RegistryStore &store_;
    QString fieldName_;
    QString defaultValue_;
    int column_ = 0;
    bool isString_ = false;
};

} // namespace tintor
