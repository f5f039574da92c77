// The object search filter pane: what a finished search offers, the
// search and change signals it passes on, and the pop-up's filter written
// back into its ticks.

#include "FilterSignalLog.h"
#include "ObjectSearchFilterViewModel.h"

#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDateTime>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

// Only the class, the gender and the top colour are filled, so the pane can offer nothing else for
// such a result. Empty lists make a person without attributes, which must add no option.
MetaAttribute Person(std::vector<std::string> gender, std::vector<std::string> top)
{
    MetaAttribute result;
    result.attributeType = static_cast<int>(AiClassType::Person);
    result.personGender = std::move(gender);
    result.personClothingTopColor = std::move(top);
    return result;
}

// Option i is read as the property at first + i, where first is the index of the first property
// BaseFilterModel declares itself, behind those of QObject. The indexes are absolute, so they also
// hold for the meta object of a derived pane. This relies on the visible flags being declared
// first and in option order; a property put in front of them would shift the names returned here.
QStringList VisibleNames(const BaseFilterModel& model)
{
    QStringList names;
    const QMetaObject* meta = model.metaObject();
    const int first = BaseFilterModel::staticMetaObject.propertyOffset();
    for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
        if (model.isOptionVisible(i))
            names << QString::fromLatin1(meta->property(first + i).name());
    return names;
}

// Counts by index instead of by name, so a tick the test did not expect still raises the number.
int CheckedCount(const BaseFilterModel& model)
{
    int count = 0;
    for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
        count += model.isOptionChecked(i) ? 1 : 0;
    return count;
}

TEST(ObjectSearchFilterViewModelTest, PublishesItsSignalsSlotsAndPropertyInOrder)
{
    ObjectSearchFilterViewModel pane;
    const QMetaObject* meta = pane.metaObject();
    QStringList methods;
    // Starting at methodOffset leaves out what the base classes declare. The list is compared
    // whole, so an added, renamed or reordered signal or slot fails here.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods, QStringList({"searchRequest(QDateTime,QDateTime,QStringList,int,bool)", "filterChanged()",
                                    "isObjectOptionFlickableVisibleChanged(bool)",
                                    "search(QDateTime,QDateTime,QStringList,int,bool)", "setMetaAttribute()",
                                    "updateFilterChecked(Corvane::Device::MetaFilter&)"}));
    // Asserted, because the next line reads the property at that offset.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 1);
    EXPECT_STREQ(meta->property(meta->propertyOffset()).name(), "isObjectOptionFlickableVisible");
    EXPECT_FALSE(pane.isObjectOptionFlickableVisible());
    EXPECT_EQ(pane.evaluatedResults(), nullptr);
}

TEST(ObjectSearchFilterViewModelTest, AFinishedSearchOffersExactlyTheValuesThatOccurAllUnticked)
{
    ObjectSearchFilterViewModel pane;
    // State from before the search: the bottom tick and the bus option must both go, while the
    // plate text set below must stay.
    pane.setIsPersonClothingBottomRedButtonChecked(true); // ticked in an earlier search
    pane.setIsVehicleTypeBusButtonVisible(true);
    pane.setOcrLicensePlateText("AB*");
    // Male occurs twice but is to be offered once. The person without attributes and the plate
    // result add no option, so three names remain.
    const std::vector<MetaAttribute> results = {Person({"Male"}, {"Black"}), Person({"Male"}, {"White"}),
                                                Person({}, {}), [] {
                                                    MetaAttribute plate;
                                                    plate.attributeType = static_cast<int>(AiClassType::Ocr);
                                                    plate.ocrNumber = "AB123";
                                                    return plate;
                                                }()};

    // Attached after the setup above, so its entries hold only what the next call emits.
    FilterSignalLog log(&pane);
    pane.setVisibleObjectOptionButtonsByResult(&results);

    EXPECT_EQ(VisibleNames(pane), QStringList({"isPersonGenderMaleButtonVisible", "isPersonClothingTopBlackButtonVisible",
                                               "isPersonClothingTopWhiteButtonVisible"}));
    EXPECT_EQ(CheckedCount(pane), 0);
    EXPECT_EQ(pane.ocrLicensePlateText(), "AB*");
    EXPECT_TRUE(pane.isObjectOptionFlickableVisible());
    // The address is compared, not the contents: the pane points at the caller's vector, which
    // therefore has to live as long as the pane may read it.
    EXPECT_EQ(pane.evaluatedResults(), &results);

    // The area hides first, every flag is cleared (48 visible, 48 checked),
    // then each visible flag is announced once, in option order, and the
    // area shows again.
    ASSERT_EQ(log.entries.size(), 1 + 96 + 48 + 1);
    EXPECT_EQ(log.entries.first(), "isObjectOptionFlickableVisible=false");
    EXPECT_EQ(log.entries.last(), "isObjectOptionFlickableVisible=true");
    // Skips the hide signal and the 96 clears, so it starts at entry 97 and leaves out the final
    // show signal.
    const QStringList announced = log.entries.mid(1 + 96, 48);
    EXPECT_EQ(announced.filter("=true"), QStringList({"isPersonGenderMaleButtonVisible=true",
                                                      "isPersonClothingTopBlackButtonVisible=true",
                                                      "isPersonClothingTopWhiteButtonVisible=true"}));
    EXPECT_EQ(announced.filter("ButtonVisible=").size(), 48);
    // Flags that stay false are announced too; position 28 is a sample of the option order among
    // them.
    EXPECT_EQ(announced[28], "isFaceHatWearButtonVisible=false");

    // A later search starts again from nothing ticked.
    pane.setIsPersonGenderMaleButtonChecked(true);
    // Neither Male nor a top colour occurs here, so the three options of the first search must
    // disappear along with the new tick.
    const std::vector<MetaAttribute> second = {Person({"Female"}, {})};
    pane.setVisibleObjectOptionButtonsByResult(&second);
    EXPECT_EQ(VisibleNames(pane), QStringList({"isPersonGenderFemaleButtonVisible"}));
    EXPECT_EQ(CheckedCount(pane), 0);

    // No results at all is accepted: the options empty, yet the area is still shown afterwards.
    pane.setVisibleObjectOptionButtonsByResult(nullptr);
    EXPECT_TRUE(VisibleNames(pane).isEmpty());
    EXPECT_TRUE(pane.isObjectOptionFlickableVisible());
}

TEST(ObjectSearchFilterViewModelTest, PassesTheSearchOnUnchangedAndEveryChangeAsFilterChanged)
{
    ObjectSearchFilterViewModel pane;
    QStringList seen;
    // The lambda runs directly inside search(), so seen can be compared right after the calls.
    // Each argument goes into the text, which makes a swapped or altered one visible.
    QObject::connect(&pane, &ObjectSearchFilterViewModel::searchRequest,
                     [&](QDateTime from, QDateTime to, QStringList channels, int classType, bool allDevice) {
                         seen << from.toString(Qt::ISODate) + " " + to.toString(Qt::ISODate) + " " +
                                     channels.join(",") + " " + QString::number(classType) + " " +
                                     (allDevice ? "all" : "chosen");
                     });
    int changes = 0;
    QObject::connect(&pane, &ObjectSearchFilterViewModel::filterChanged, [&] { ++changes; });

    // UTC makes the ISO text end in Z, whatever time zone the machine has.
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC);
    const QDateTime to(QDate(2026, 3, 1), QTime(23, 59, 59), Qt::UTC);
    pane.search(from, to, {"d1_1", "d2_5"}, 7, false);
    // With no channels the joined list is an empty string, hence the two spaces before "2 all" in
    // the expected text.
    pane.search(from, to, {}, 2, true);
    EXPECT_EQ(seen, QStringList({"2026-03-01T08:00:00Z 2026-03-01T23:59:59Z d1_1,d2_5 7 chosen",
                                 "2026-03-01T08:00:00Z 2026-03-01T23:59:59Z  2 all"}));
    EXPECT_EQ(changes, 0);

    // Ticking and unticking a button: two changes.
    pane.setIsPersonGenderMaleButtonChecked(true);
    // A setter followed by setMetaAttribute makes one pair. Two pairs must give exactly 2, so a
    // pair may not announce its change twice.
    pane.setMetaAttribute();
    pane.setIsPersonGenderMaleButtonChecked(false);
    pane.setMetaAttribute();
    EXPECT_EQ(changes, 2);
}

TEST(ObjectSearchFilterViewModelTest, ThePopUpsFilterReplacesTheTicksAndLeavesTheRestAlone)
{
    ObjectSearchFilterViewModel pane;
    // The pop-up's filter does not contain this tick, so it has to be dropped instead of merged.
    pane.setIsPersonGenderMaleButtonChecked(true);
    pane.setIsVehicleColorRedButtonVisible(true);
    pane.setOcrLicensePlateText("12");
    int changes = 0;
    QObject::connect(&pane, &ObjectSearchFilterViewModel::filterChanged, [&] { ++changes; });

    MetaFilter filter;
    // Green is named before Red on purpose: the log below shows Red first, since ticks are set in
    // option order and not in the filter's order.
    filter.personClothingTop = {"Green", "Red"};
    filter.vehicleColor = {"Red"};
    // This value sets no tick: the count below is 3, and no hat entry appears among the "=true"
    // signals.
    filter.faceHat = {"Wear"};
    FilterSignalLog log(&pane);
    pane.updateFilterChecked(filter);
    EXPECT_FALSE(pane.isPersonGenderMaleButtonChecked());
    EXPECT_TRUE(pane.isPersonClothingTopGreenButtonChecked() && pane.isPersonClothingTopRedButtonChecked() &&
                pane.isVehicleColorRedButtonChecked());
    EXPECT_EQ(CheckedCount(pane), 3);
    // Every tick cleared with its signal, then the three set.
    EXPECT_EQ(log.entries.filter("=false").size(), 48);
    EXPECT_EQ(log.entries.filter("=true"), QStringList({"isPersonClothingTopRedButtonChecked=true",
                                                        "isPersonClothingTopGreenButtonChecked=true",
                                                        "isVehicleColorRedButtonChecked=true"}));
    EXPECT_EQ(VisibleNames(pane), QStringList{"isVehicleColorRedButtonVisible"});
    EXPECT_EQ(pane.ocrLicensePlateText(), "12");

    // A named object is needed because the slot takes a non-const reference. An empty filter means
    // no ticks, not "leave as is".
    MetaFilter empty;
    pane.updateFilterChecked(empty);
    EXPECT_EQ(CheckedCount(pane), 0);
    EXPECT_EQ(VisibleNames(pane), QStringList{"isVehicleColorRedButtonVisible"});
    EXPECT_EQ(pane.ocrLicensePlateText(), "12");
    // Writing the pop-up's filter back emits no filterChanged, so listeners of that signal are not
    // called again by it.
    EXPECT_EQ(changes, 0);
}

} // namespace
