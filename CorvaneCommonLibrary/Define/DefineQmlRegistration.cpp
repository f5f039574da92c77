#include "DefineQmlRegistration.h"

#include "CorvaneItemStatus.h"
#include "CorvaneItemType.h"
#include "CorvaneLanguage.h"
#include "CorvaneLoginErrorCode.h"
#include "CorvaneMaskType.h"
#include "CorvanePasswordStrength.h"
#include "CorvaneRecordFilterType.h"
#include "CorvaneSearchType.h"
#include "CorvaneShortcutMenu.h"
#include "CorvaneSmartSearchType.h"

#include <QtQml/qqml.h>

namespace CorvaneViewerDefine {

namespace {

constexpr const char* kUri = "Corvane.Define";

template <class Type>
void Register(const char* qmlName)
{
    qmlRegisterType<Type>(kUri, 1, 0, qmlName);
}

} // namespace

void RegisterDefineQmlTypesFirst()
{
    Register<CorvaneItemType>("ItemType");
    Register<CorvaneItemStatus>("ItemStatus");
    Register<CorvaneLanguage>("Language");
    Register<CorvaneLoginErrorCode>("LoginErrorCode");
    Register<CorvanePasswordStrength>("PasswordStrength");
    Register<CorvaneRecordFilterType>("RecordFilterType");
}

void RegisterDefineQmlTypesRest()
{
    Register<CorvaneSmartSearchType>("SmartSearchAreaEventType");
    Register<CorvaneSmartSearchType>("SmartSearchAIType");
    Register<CorvaneSmartSearchType>("SmartSearchLineEventType");
    Register<CorvaneSmartSearchType>("SmartSearchAreaType");
    Register<CorvaneSmartSearchType>("SmartSearchResultType");
    Register<CorvaneMaskType>("MaskType");
    Register<CorvaneMaskType>("MaskPaintType");
    Register<CorvaneShortcutMenu>("ShortcutMenu");
    Register<CorvaneSearchType>("SearchType");
}

void RegisterDefineQmlTypes()
{
    RegisterDefineQmlTypesFirst();
    RegisterDefineQmlTypesRest();
}

} // namespace CorvaneViewerDefine
