// Copy of published properties, over the published-property tables of the controls.
#include "pack/RTTIUnit.h"

#include "platform/vcl/FormLoader.h"

namespace RTTIUnit {

void CopyObject(TObject* ObjFrom, TObject* ObjTo) {
  if (!ObjFrom || !ObjTo) return;
  RegisterStandardClasses();
  const String ToClass = ObjTo->ClassName();
  for (const TPropInfo* From : PublishedProperties(ObjFrom->ClassName())) {
    if (From->Kind == TPropKind::String) continue;  // text: the copy keeps its own
    const TPropInfo* To = FindPublishedProperty(ToClass, From->Name);
    if (!To || To->Kind != From->Kind) continue;
    if (From->Kind == TPropKind::Event && To->EventType != From->EventType) continue;
    To->Set(ObjTo, From->Get(ObjFrom));
  }
}

}  // namespace RTTIUnit
