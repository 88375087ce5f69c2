/*
 * Binds a line edit to a stored edit field named by its object name: save writes the text through
 * Settings, load reads it back, and loadWithDefault fills the field.
 */
#include "TVRegEdit.h"

#include "Settings.h"

namespace tintor
{

TVRegEdit::TVRegEdit(QWidget *parent, RegistryStore &store)
    : QLineEdit(parent)
    , store_(store)
{
}

RegWriteResult TVRegEdit::save()
{
    return Settings(store_).setEditField(objectName(), text());
}

QString TVRegEdit::load() const
{
    return Settings(store_).editField(objectName());
}

void TVRegEdit::loadWithDefault()
{
    const QString stored = load();
    setText(stored.isEmpty() ? defaultValue_ : stored);
}

} // namespace tintor
