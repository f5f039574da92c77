// The best-shot filter pop-up: the buttons one result offers and which of
// them it announces, the pane's ticks copied in, and Apply's filter
// reaching the pane.

#include "BestshotFilterTooltipModel.h"
#include "FilterSignalLog.h"
#include "ObjectSearchFilterViewModel.h"

#include <QMetaAttribute.h>
#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QMetaMethod>
#include <QMetaObject>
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

// Builds a result that fills only the fields of its own type. Some values are there on purpose
// without a button to match, so the tests can tell a value that is offered from one that is passed
// over.
MetaAttribute Record(AiClassType type)
{
    MetaAttribute result;
    result.attributeType = static_cast<int>(type);
    switch (type) {
    case AiClassType::Person:
        result.personGender = {"Female"};
        // Black has no entry among the buttons expected for this record: its six values give five
        // visible buttons.
        result.personClothingTopColor = {"Red", "Blue", "Black"};
        result.personClothingBottomColor = {"Gray"};
        result.personBag = {"Wear"};
        break;
    case AiClassType::Face:
        result.faceGender = {"Male"};
        result.faceAge = {"Senior"};
        // The hat value must leave no trace: the opening test finds no "Hat" entry after the
        // type's announcement, so five face values give four buttons.
        result.faceHat = {"Wear"};
        result.faceGlasses = {"No"};
        result.faceMask = {"Wear"};
        break;
    case AiClassType::Vehicle:
        result.vehicleType = {"Bus"};
        result.vehicleColor = {"Yellow", "White"};
        break;
    case AiClassType::Ocr:
        // A plate number is free text, so this type is expected to announce its object type and
        // then no button at all.
        result.ocrNumber = "AB123";
        break;
    }
    return result;
}

// Keeps the log entries of buttons that became visible. The match is on part of the text, so
// "...ButtonVisible=false" and the "...ButtonChecked" entries both drop out.
QStringList Shown(const QStringList& entries)
{
    return entries.filter("ButtonVisible=true");
}

TEST(BestshotFilterTooltipModelTest, PublishesItsSignalsSlotsAndPropertyInOrder)
{
    BestshotFilterTooltipModel model;
    EXPECT_EQ(model.parent(), nullptr);
    EXPECT_EQ(model.objectType(), 0);
    const QMetaObject* meta = model.metaObject();
    QStringList methods;
    // Starting at methodOffset() skips what the base classes declare. The signatures are compared
    // as text and in order, so renaming, reordering or adding a signal or slot fails here.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods, QStringList({"objectTypeChanged(int)", "filterChanged(Corvane::Device::MetaFilter&)",
                                    "setFilterVisible(QMetaAttribute*)",
                                    "setFilterChecked(Corvane::Device::MetaFilter&)", "applyFilter()"}));
    // Stops the test if the count is off, because the next line reads the property at that offset.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 1);
    EXPECT_STREQ(meta->property(meta->propertyOffset()).name(), "objectType");
}

// Per object type: which buttons one result shows, and how many
// visible-changed signals follow the type's announcement.
TEST(BestshotFilterTooltipModelTest, OpeningOnAResultOffersItsValuesAndAnnouncesItsTypesButtons)
{
    // announced counts every signal after the objectType entry, including those that report false;
    // shown lists only the buttons reported as true.
    struct Case
    {
        AiClassType type;
        QStringList shown;
        int announced;
    };
    const Case cases[] = {
        {AiClassType::Person,
         {"isPersonGenderFemaleButtonVisible=true", "isPersonClothingTopRedButtonVisible=true",
          "isPersonClothingTopBlueButtonVisible=true", "isPersonClothingBottomGrayButtonVisible=true",
          "isPersonBagWearButtonVisible=true"},
         22},
        {AiClassType::Face,
         {"isFaceGenderMaleButtonVisible=true", "isFaceAgeTypeSeniorButtonVisible=true",
          "isFaceOpticalsNoWearButtonVisible=true", "isFaceMaskWearButtonVisible=true"},
         10},
        {AiClassType::Vehicle,
         {"isVehicleTypeBusButtonVisible=true", "isVehicleColorWhiteButtonVisible=true",
          "isVehicleColorYellowButtonVisible=true"},
         14},
        {AiClassType::Ocr, {}, 0},
    };
    for (const Case& c : cases) {
        BestshotFilterTooltipModel model;
        model.setIsVehicleColorGreenButtonChecked(true); // left from an earlier opening
        MetaAttribute record = Record(c.type);
        QMetaAttribute wrapper;
        // The wrapper holds the address of the local record, so the record has to stay alive
        // through both openings.
        wrapper.metaAttribute = &record;
        FilterSignalLog log(&model);
        model.setFilterVisible(&wrapper);
        // Opening twice on the same record shows that nothing is suppressed because the values did
        // not change; the log should then be two equal halves.
        model.setFilterVisible(&wrapper);

        const QStringList once = log.entries.mid(0, log.entries.size() / 2);
        // One opening logs 96 entries, then the object type, then the type's own buttons. A person
        // gives 96 + 1 + 22 = 119, so both openings log 238. The check must stop the test, since
        // entry 96 is read next.
        ASSERT_EQ(once.size(), 96 + 1 + c.announced) << int(c.type);
        EXPECT_EQ(once[96], "objectType=" + QString::number(int(c.type)));
        QStringList shown = Shown(once.mid(97));
        // Both lists are sorted because this comparison is about which buttons are shown, not the
        // order of their signals.
        shown.sort();
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(shown, expected) << int(c.type);
        EXPECT_TRUE(once.mid(97).filter("Hat").isEmpty());
        EXPECT_EQ(log.entries.mid(once.size()), once) << "a second opening announces the same";
        EXPECT_EQ(model.objectType(), int(c.type));
        // The tick set before the first opening must be gone, whatever the type of the result.
        EXPECT_FALSE(model.isVehicleColorGreenButtonChecked());
    }
}

TEST(BestshotFilterTooltipModelTest, ANullWrapperOrOneWithoutARecordChangesNothing)
{
    BestshotFilterTooltipModel model;
    model.setIsPersonGenderMaleButtonVisible(true);
    model.setObjectType(1);
    // The log is attached after the two setters, so it starts empty and any entry in it comes from
    // the calls below.
    FilterSignalLog log(&model);
    model.setFilterVisible(nullptr);
    QMetaAttribute empty;
    model.setFilterVisible(&empty);
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_TRUE(model.isPersonGenderMaleButtonVisible());
    EXPECT_EQ(model.objectType(), 1);
}

TEST(BestshotFilterTooltipModelTest, ApplySendsThePanesTicksWithThePopUpsAndThePaneFollows)
{
    // The pane starts with a plate text and one tick. The tick has to travel through the pop-up
    // and back, while the plate text has to stay behind in the pane.
    ObjectSearchFilterViewModel pane;
    pane.setOcrLicensePlateText("12*");
    pane.setIsPersonClothingTopGreenButtonChecked(true);
    BestshotFilterTooltipModel model;
    std::vector<MetaFilter> sent;
    // Qt calls direct connections in the order they were made. The filter is passed by non-const
    // reference, so copying it here first records what the pop-up sent before the pane's slot gets
    // hold of it.
    QObject::connect(&model, &BestshotFilterTooltipModel::filterChanged,
                     [&](MetaFilter& filter) { sent.push_back(filter); });
    QObject::connect(&model, &BestshotFilterTooltipModel::filterChanged, &pane,
                     &ObjectSearchFilterViewModel::updateFilterChecked);

    // The tile's opening: the result's buttons, then the pane's ticks.
    MetaAttribute record = Record(AiClassType::Person);
    QMetaAttribute wrapper;
    wrapper.metaAttribute = &record;
    model.setFilterVisible(&wrapper);
    MetaFilter fromPane = pane.checkedOptionsFilter();
    // The plate text is added by hand so that the pop-up really receives one; only then does its
    // absence from the sent filter prove anything.
    fromPane.ocrLicensePlateText = pane.ocrLicensePlateText().toStdString();
    model.setFilterChecked(fromPane);
    EXPECT_FALSE(model.isPersonClothingTopGreenButtonVisible()) << "not this person's colour";
    // Visible and checked are independent: a tick taken from the pane survives on a hidden button,
    // and Apply still sends it. Otherwise applying would silently drop the pane's Green.
    EXPECT_TRUE(model.isPersonClothingTopGreenButtonChecked());

    model.setIsPersonClothingTopRedButtonChecked(true);
    model.applyFilter();
    ASSERT_EQ(sent.size(), 1u);
    MetaFilter expected;
    // Green came from the pane and Red was ticked in the pop-up; the filter sent must hold the two
    // together.
    expected.personClothingTop = {"Green", "Red"};
    EXPECT_TRUE(sent[0] == expected) << "no plate text, no hat";
    EXPECT_TRUE(pane.isPersonClothingTopGreenButtonChecked() && pane.isPersonClothingTopRedButtonChecked());
    // The filter carried no plate text, yet the pane must keep its own: following the pop-up
    // touches the ticks only.
    EXPECT_EQ(pane.ocrLicensePlateText(), "12*");

    // setFilterChecked clears nothing; Apply with nothing ticked sends an
    // empty filter, which unticks the pane.
    MetaFilter none;
    model.setFilterChecked(none);
    EXPECT_TRUE(model.isPersonClothingTopRedButtonChecked());
    // The explicit clear is needed because passing an empty filter just left Red ticked.
    model.clearAllObjectOptionChecked();
    model.applyFilter();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].isEmpty());
    EXPECT_FALSE(pane.isPersonClothingTopGreenButtonChecked() || pane.isPersonClothingTopRedButtonChecked());
}

} // namespace
