// Published properties and the form-description loader.
//
// Published properties: every control class registers, by name, the properties a form
// description may set and CopyObject may copy, each with its kind, a getter and a
// setter. A class names its base class and inherits the base's table. Lookups are by
// name without case, as the system's code and form files spell names freely.
//
// The loader builds a form's control tree from a text file (syntax described at the
// top of FormLoader.cpp and in the comment below) and binds the event handlers that
// the file names through a table the form fills before loading.
//
//   # comment lines start with '#' or '//'
//   object Main_Scr: TMain_Scr          the root: the form itself (class must match)
//     ClientWidth = 1672                integer (decimal, negative, or $hex)
//     Color = clBlack                   colour name or $00BBGGRR number
//     Caption = 'ORVA'                  quoted text, '' inside for a quote, #13 for a code
//     Font.Height = -11                 sub-property of a font
//     Font.Style = [fsBold]             set
//     KeyPreview = True                 Boolean
//     OnClose = FormClose               event handler, by its registered name
//     object Pnl_Status: TNy_Panel      a child: created, owned by the form, parent = enclosing object
//       Items = ('Low' 'Medium' 'High') string list (may span lines)
//       Picture = 'images/folder.bmp'   picture, relative to the form file's folder
//     end
//   end
#pragma once

#include <QImage>
#include <any>
#include <functional>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/vcl/Controls.h"

// Kinds of published properties. CopyObject copies the ordinal kinds (Integer, Char,
// Enumeration, Set, Boolean, Color), Float, the object kinds (StringList, Font,
// Picture) and Event; it never copies String (Caption, Text, Name, Hint).
enum class TPropKind { Integer, Char, Enumeration, Set, Boolean, Color, Float, String, StringList, Font, Picture, Event };

// The value of one property. Ordinal kinds use Int64; Font carries a pointer to the
// object's own font (the setter copies its settings); Event a std::any holding the
// std::function of the event's type.
using TPropValue = std::variant<Int64, double, String, std::vector<String>, const TFont*, QImage, std::any>;

struct TPropInfo {
  String Name;
  TPropKind Kind = TPropKind::Integer;
  String ClassName;                               // the class that published it
  std::vector<std::pair<String, Int64>> Symbols;  // enumeration names / set elements (bit values)
  std::type_index EventType = typeid(void);       // Event: the std::function type
  std::function<TPropValue(TObject*)> Get;
  std::function<void(TObject*, const TPropValue&)> Set;
};

// Registers (or extends) the table of a class. BaseClassName empty for a root class.
void RegisterPropertyClass(const String& ClassName, const String& BaseClassName);
void AddPublishedProperty(const String& ClassName, TPropInfo Info);
bool IsPropertyClassRegistered(const String& ClassName);
// Finds a property of the class or one of its bases (name without case); nullptr if none.
const TPropInfo* FindPublishedProperty(const String& ClassName, const String& PropName);
// All properties of the class and its bases (a derived class's entry hides the
// base's of the same name), sorted by name without case.
std::vector<const TPropInfo*> PublishedProperties(const String& ClassName);
// Registers the published properties of the layer's own classes (components, controls,
// forms, the standard and file controls) and their factories. Idempotent; the loader
// and CopyObject call it themselves.
void RegisterStandardClasses();

// Typed registration: TPublish<TLabel>("TLabel", "TControl").Boolean("Transparent", get, set)...
// Enumerations and sets give their symbols first: .Enumeration({{"taCenter", 2}}, "Alignment", get, set).
// Getters take C&, setters C& and the value; the object is checked with dynamic_cast.
template <class C>
class TPublish {
 public:
  TPublish(const String& ClassName, const String& BaseClassName) : FClass(ClassName) {
    RegisterPropertyClass(ClassName, BaseClassName);
  }
  template <class G, class S> TPublish& Integer(const String& N, G g, S s) { return Ord(N, TPropKind::Integer, {}, g, s); }
  template <class G, class S> TPublish& Boolean(const String& N, G g, S s) { return Ord(N, TPropKind::Boolean, {}, g, s); }
  template <class G, class S> TPublish& Color(const String& N, G g, S s) { return Ord(N, TPropKind::Color, {}, g, s); }
  template <class G, class S> TPublish& Char(const String& N, G g, S s) { return Ord(N, TPropKind::Char, {}, g, s); }
  template <class G, class S>
  TPublish& Enumeration(std::vector<std::pair<String, Int64>> Names, const String& N, G g, S s) {
    return Ord(N, TPropKind::Enumeration, std::move(Names), g, s);
  }
  template <class G, class S>
  TPublish& Set(std::vector<std::pair<String, Int64>> Elements, const String& N, G g, S s) {
    return Ord(N, TPropKind::Set, std::move(Elements), g, s);
  }
  template <class G, class S> TPublish& Float(const String& N, G g, S s) {
    return Add(N, TPropKind::Float, {}, [g](C& c) { return TPropValue(static_cast<double>(g(c))); },
               [s](C& c, const TPropValue& v) { s(c, std::get<double>(v)); });
  }
  template <class G, class S> TPublish& Text(const String& N, G g, S s) {
    return Add(N, TPropKind::String, {}, [g](C& c) { return TPropValue(String(g(c))); },
               [s](C& c, const TPropValue& v) { s(c, std::get<String>(v)); });
  }
  template <class G, class S> TPublish& StringList(const String& N, G g, S s) {
    return Add(N, TPropKind::StringList, {}, [g](C& c) { return TPropValue(std::vector<String>(g(c))); },
               [s](C& c, const TPropValue& v) { s(c, std::get<std::vector<String>>(v)); });
  }
  // Font: the getter gives the object's TFont*; writing copies the settings (Assign).
  template <class G> TPublish& Font(const String& N, G g) {
    return Add(N, TPropKind::Font, {}, [g](C& c) { return TPropValue(static_cast<const TFont*>(g(c))); },
               [g](C& c, const TPropValue& v) {
                 if (const TFont* f = std::get<const TFont*>(v)) g(c)->Assign(*f);
               });
  }
  template <class G, class S> TPublish& Picture(const String& N, G g, S s) {
    return Add(N, TPropKind::Picture, {}, [g](C& c) { return TPropValue(QImage(g(c))); },
               [s](C& c, const TPropValue& v) { s(c, std::get<QImage>(v)); });
  }
  // Event: a public std::function member of the class.
  template <class E, class B> TPublish& Event(const String& N, E B::*Member) {
    TPropInfo I = Info(N, TPropKind::Event, {});
    I.EventType = typeid(E);
    I.Get = [Member, Cls = FClass](TObject* o) { return TPropValue(std::any(Cast(o, Cls).*Member)); };
    I.Set = [Member, Cls = FClass](TObject* o, const TPropValue& v) {
      const std::any& a = std::get<std::any>(v);
      Cast(o, Cls).*Member = a.has_value() ? std::any_cast<E>(a) : E();
    };
    AddPublishedProperty(FClass, std::move(I));
    return *this;
  }

 private:
  static C& Cast(TObject* o, const String& Cls) {
    C* c = dynamic_cast<C*>(o);
    if (!c) throw std::invalid_argument("object is not a " + Cls);
    return *c;
  }
  TPropInfo Info(const String& N, TPropKind K, std::vector<std::pair<String, Int64>> Sym) {
    TPropInfo I;
    I.Name = N;
    I.Kind = K;
    I.ClassName = FClass;
    I.Symbols = std::move(Sym);
    return I;
  }
  template <class G, class S>
  TPublish& Ord(const String& N, TPropKind K, std::vector<std::pair<String, Int64>> Sym, G g, S s) {
    return Add(N, K, std::move(Sym), [g](C& c) { return TPropValue(static_cast<Int64>(g(c))); },
               [s](C& c, const TPropValue& v) { s(c, std::get<Int64>(v)); });
  }
  template <class G, class S>
  TPublish& Add(const String& N, TPropKind K, std::vector<std::pair<String, Int64>> Sym, G g, S s) {
    TPropInfo I = Info(N, K, std::move(Sym));
    I.Get = [g, Cls = FClass](TObject* o) { return g(Cast(o, Cls)); };
    I.Set = [s, Cls = FClass](TObject* o, const TPropValue& v) { s(Cast(o, Cls), v); };
    AddPublishedProperty(FClass, std::move(I));
    return *this;
  }
  String FClass;
};

// Getter/setter pair for TPublish of a property read by c.Name() and written by
// c.SetName(v): .Integer(ORVA_PROP(TControl, Left)).
#define ORVA_PROP(Cls, Name) \
  #Name, [](Cls& c) { return c.Name(); }, [](Cls& c, const auto& v) { c.Set##Name(static_cast<decltype(c.Name())>(v)); }

// A load error names the file and the line (0 when the error concerns the whole file).
class EFormLoadError : public std::runtime_error {
 public:
  EFormLoadError(const String& File, int Line, const String& Message);
  String File;
  int Line;
  String Detail;  // the message without file and line
};

// What the form offers the file: its event handlers by name, and the fields that
// receive controls after loading.
class TFormBindings {
 public:
  template <class Fn> void RegisterHandler(const String& Name, std::function<Fn> Handler) {
    AddHandler(Name, std::any(std::move(Handler)), typeid(std::function<Fn>));
  }
  // A method of the form: RegisterHandler("FormClose", this, &TMain_Scr::FormClose).
  template <class C, class... A> void RegisterHandler(const String& Name, C* Obj, void (C::*M)(A...)) {
    RegisterHandler(Name, std::function<void(A...)>([Obj, M](A... a) { (Obj->*M)(std::forward<A>(a)...); }));
  }
  // After loading, Field := the control of that name; missing or of another class is a load error.
  template <class T> void BindField(const String& Name, T*& Field) {
    FFields.push_back({Name, [&Field](TComponent* c) { return (Field = dynamic_cast<T*>(c)) != nullptr; }});
  }

  struct THandler {
    String Name;
    std::any Fn;
    std::type_index Type;
  };
  const THandler* FindHandler(const String& Name) const;
  struct TField {
    String Name;
    std::function<bool(TComponent*)> Assign;
  };
  const std::vector<TField>& Fields() const { return FFields; }

 private:
  void AddHandler(const String& Name, std::any Fn, std::type_index Type);
  std::vector<THandler> FHandlers;
  std::vector<TField> FFields;
};

// Builds the controls described by the file under Root (the file's root object).
// Throws EFormLoadError; on error every control created by this load is freed again.
// A TForm root then gets its OnCreate (TForm::DoCreate, which fires once): bind it in
// the file (OnCreate = FormCreate), as a handler set after loading would never run.
void LoadForm(TWinControl* Root, const String& FileName, const TFormBindings& Bindings);
// The same from text; FileName only names the source in messages, BaseDir resolves pictures.
void LoadFormFromText(TWinControl* Root, const String& Text, const String& FileName, const String& BaseDir,
                      const TFormBindings& Bindings);

// Colour by name (clBlack ...), also the common system colours; false if unknown.
bool ColorFromName(const String& Name, TColor& Color);
