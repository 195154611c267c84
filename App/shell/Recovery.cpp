/*
 * Connects damage found in a store with the pull cursor and the message for the user.
 * storeDamaged() drops the cursor, raises the reset count and reports to StoreDamage, whose raised
 * signal is passed on here; take() and sentence() then ask StoreDamage what to tell.
 */
#include "Recovery.h"

#include "Lang.h"
#include "Settings.h"
#include "StoreDamage.h"

Recovery::Recovery()
{
    connect(&StoreDamage::shared(), &StoreDamage::raised, this, &Recovery::raised);
}

Recovery &Recovery::shared()
{
    static Recovery *instance = new Recovery; // lives as long as the app
    return *instance;
}

void Recovery::storeDamaged(Files::Aside aside)
{
    // Whatever had reached the service comes back with a pull from the start.
    Settings::remove(QStringLiteral("mine.since"));
    Settings::sync();
    // Counting comes before found(): the call to shared() also creates the instance on first use,
    // so its connection to StoreDamage exists before the damage is reported.
    ++shared().m_resets;
    StoreDamage::shared().found(aside);
}

quint64 Recovery::resets()
{
    return shared().m_resets;
}

bool Recovery::take()
{
    return StoreDamage::shared().take();
}

QString Recovery::sentence()
{
    // One uncopied file decides the wording, because the other sentence promises that a copy was
    // kept.
    if (StoreDamage::shared().uncopied())
        return tr2(QStringLiteral("Some of what Tamsor saved on this computer couldn't be read, and no copy of it could "
                                  "be kept, so the file was left as it is. Until there's room for a copy, changes to it "
                                  "aren't saved: free up some space and open Tamsor again."),
                   QStringLiteral("تعذّرت قراءة بعض ما حفظه تامسور على هذا الحاسوب، ولم يمكن الاحتفاظ بنسخة منه، "
                                  "فتركنا الملف كما هو. لن تُحفظ التغييرات عليه حتى تتوفر مساحة لنسخة: وفّر بعض "
                                  "المساحة ثم افتح تامسور من جديد."));
    return tr2(QStringLiteral("Some of what Tamsor saved on this computer couldn't be read. A copy of the file was kept "
                              "beside it."),
               QStringLiteral("تعذّرت قراءة بعض ما حفظه تامسور على هذا الحاسوب. احتفظنا بنسخة من الملف بجانبه."));
}

void Recovery::resetForTesting()
{
    StoreDamage::shared().resetForTesting();
}
