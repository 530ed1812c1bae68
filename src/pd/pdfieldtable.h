#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// One field row of a decoded object or data block: where the field's bits lie,
// how its raw value (column 1) and its meaning (column 2) are written, and when
// the row is shown. Bits are counted from bit 0 of the object, or of the first
// byte of a data block; tables are built with the chained constexpr setters:
//     PDField("Voltage", 19, 10).hex(0, true).scaled(50, "V")
struct PDField
{
    enum Raw { NoRaw, Decimal, Hex, Bin };
    enum Meaning { NoMeaning, YesNo, Scaled, ScaledUnlessAllOnes, Named };
    enum Presence { Always, FromRevision3, OnlyRevision2, OnlyRevision3 };

    constexpr PDField(const char *label, int high, int low)
        : label(label), high(high), low(low)
    {
    }
    constexpr PDField(const char *label, int bit) : PDField(label, bit, bit) {}

    // A field of whole bytes `first` to `last` of a data block, little-endian.
    static constexpr PDField bytes(const char *label, int first, int last)
    {
        return PDField(label, 8 * last + 7, 8 * first);
    }
    // Bits `high` to `low` of byte `byte` of a data block.
    static constexpr PDField byteBits(const char *label, int byte, int high, int low)
    {
        return PDField(label, 8 * byte + high, 8 * byte + low);
    }

    constexpr PDField decimal() const { return withRaw(Decimal, 0, false); }
    constexpr PDField hex(int width, bool prefix) const { return withRaw(Hex, width, prefix); }
    constexpr PDField bin(int width, bool prefix) const { return withRaw(Bin, width, prefix); }

    constexpr PDField yesNo() const
    {
        PDField f = *this;
        f.meaning = YesNo;
        return f;
    }
    // formatSI(value, step, -3, unit): `step` is in milli-units.
    constexpr PDField scaled(int step, const char *unit) const
    {
        PDField f = *this;
        f.meaning = Scaled;
        f.step = step;
        f.unit = unit;
        return f;
    }
    // As scaled(), except that a field of all ones reads "-- " and the unit:
    // the sender does not know the value.
    constexpr PDField scaledUnlessAllOnes(int step, const char *unit) const
    {
        PDField f = scaled(step, unit);
        f.meaning = ScaledUnlessAllOnes;
        return f;
    }
    // The value's own text, `names[value]`; a value past the list reads empty.
    template<int N>
    constexpr PDField named(const char *const (&list)[N]) const
    {
        PDField f = *this;
        f.meaning = Named;
        f.names = list;
        f.nameCount = N;
        return f;
    }
    constexpr PDField when(Presence p) const
    {
        PDField f = *this;
        f.presence = p;
        return f;
    }

    const char *label;
    int high;
    int low;
    Raw raw = NoRaw;
    int width = 0;
    bool prefix = false;
    Meaning meaning = NoMeaning;
    int step = 0;
    const char *unit = "";
    const char *const *names = nullptr;
    int nameCount = 0;
    Presence presence = Always;

private:
    constexpr PDField withRaw(Raw r, int w, bool p) const
    {
        PDField f = *this;
        f.raw = r;
        f.width = w;
        f.prefix = p;
        return f;
    }
};

// Appends the rows of `fields` that `revision` shows under `title` (see
// appendTitle() in pdfieldrows.h), reading
// each field from `object`.
void addPDFieldRows(QTreeWidgetItem *title, quint32 object, int revision,
                    const PDField *fields, int count);
// The same over the `size` bytes of a data block, every row shown whatever its
// presence; bits past the block's end read as 0.
void addPDFieldRows(QTreeWidgetItem *title, const uchar *block, int size,
                    const PDField *fields, int count);

template<int N>
void addPDFieldRows(QTreeWidgetItem *title, quint32 object, int revision,
                    const PDField (&fields)[N])
{
    addPDFieldRows(title, object, revision, fields, N);
}

template<int N>
void addPDFieldRows(QTreeWidgetItem *title, const uchar *block, int size,
                    const PDField (&fields)[N])
{
    addPDFieldRows(title, block, size, fields, N);
}
