// Published properties and the form-description loader.
//
// Form description syntax (one file per form, UTF-8):
//
//   object <Name>: <Class>          opens an object; the first one is the form itself
//     <Property> = <value>          a published property of the class (or its bases)
//     <Font>.<Setting> = <value>    Name, Height, Size, Color, Style, Orientation of a font
//     object ... end                a child control: owned by the form, parent = enclosing object
//   end                             closes the object
//
// Values: integers (10, -11, $00704840), reals (1.5, 2e-3), Booleans (True, False),
// colours (clBlack ... or a $00BBGGRR number), enumeration names (taCenter), sets
// ([fsBold, fsItalic]), text in single quotes ('It''s', with #13 style codes glued on,
// and 'a' + 'b' to continue on another line), string lists (('Low' 'Medium' 'High'),
// over several lines if need be; "Items.Strings = (...)" is accepted too), pictures (a quoted file name relative to the form
// file's folder) and event handlers (the handler's registered name).
// Lines whose first non-blank characters are '#' or '//' are comments; '//' also ends
// a line. Names of keywords, properties, values and handlers are read without case.
// Properties are applied in the file's order (give Items before ItemIndex).
// Every error names the file and line and stops the load; the controls created by the
// failed load are freed again.
#include "platform/vcl/FormLoader.h"
#include "platform/win/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Lowers each byte on its own with std::tolower, so case is folded byte by byte; bytes of
// multi-byte UTF-8 sequences are passed one at a time.
String Lower(String S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}
// Every name comparison in the loader goes through here: class, property, handler, colour, symbol
// and keyword names all match without case.
bool Same(const String& A, const String& B) { return Lower(A) == Lower(B); }

// ---------------------------------------------------------------- property registry

struct TClassTable {
  // Name keeps the spelling given when the class was first registered, for messages; the map key
  // is the lowered form.
  String Name;
  // Empty when the class has no base, which ends the property walks below.
  String Base;
  std::vector<TPropInfo> Props;
};

// The registry lives in a function-local static, so it exists on first use, whichever registration
// call runs first.
std::map<String, TClassTable>& Classes() {
  static std::map<String, TClassTable> C;
  return C;
}

// The returned pointer points into a std::map node, so it stays valid when other classes are added
// later.
const TClassTable* FindClass(const String& Name) {
  auto It = Classes().find(Lower(Name));
  return It == Classes().end() ? nullptr : &It->second;
}

}  // namespace

void RegisterPropertyClass(const String& ClassName, const String& BaseClassName) {
  // operator[] creates the table when absent; registering again replaces Base but keeps the
  // properties already added.
  TClassTable& T = Classes()[Lower(ClassName)];
  T.Name = ClassName;
  T.Base = BaseClassName;
}

void AddPublishedProperty(const String& ClassName, TPropInfo Info) {
  // A property may be added before its class is registered; the table is then created with a Name
  // but no Base until RegisterPropertyClass supplies one.
  TClassTable& T = Classes()[Lower(ClassName)];
  if (T.Name.empty()) T.Name = ClassName;
  // A property with the same name, in any case, is replaced in place, so its position in Props and
  // its order against the others stay the same.
  for (TPropInfo& P : T.Props)
    if (Same(P.Name, Info.Name)) {
      P = std::move(Info);
      return;
    }
  T.Props.push_back(std::move(Info));
}

bool IsPropertyClassRegistered(const String& ClassName) { return FindClass(ClassName) != nullptr; }

const TPropInfo* FindPublishedProperty(const String& ClassName, const String& PropName) {
  // The chain is bounded: a cycle of base names ends the walk.
  const TClassTable* T = FindClass(ClassName);
  // Walks from the class to its bases and returns the first match, so a derived class's entry
  // hides a base entry of the same name; after 64 steps the search stops and answers nullptr.
  for (int Depth = 0; T && Depth < 64; ++Depth) {
    for (const TPropInfo& P : T->Props)
      if (Same(P.Name, PropName)) return &P;
    T = T->Base.empty() ? nullptr : FindClass(T->Base);
  }
  return nullptr;
}

std::vector<const TPropInfo*> PublishedProperties(const String& ClassName) {
  std::vector<const TPropInfo*> R;
  const TClassTable* T = FindClass(ClassName);
  // Derived tables are visited first, and a name already collected is skipped, so each name
  // appears once with its most derived entry.
  for (int Depth = 0; T && Depth < 64; ++Depth) {
    for (const TPropInfo& P : T->Props)
      if (std::none_of(R.begin(), R.end(), [&](const TPropInfo* Q) { return Same(Q->Name, P.Name); })) R.push_back(&P);
    T = T->Base.empty() ? nullptr : FindClass(T->Base);
  }
  // Sorted by lowered name, so "Align" comes before "caption" whatever their case.
  std::sort(R.begin(), R.end(), [](const TPropInfo* A, const TPropInfo* B) { return Lower(A->Name) < Lower(B->Name); });
  return R;
}

// ---------------------------------------------------------------- colours

bool ColorFromName(const String& Name, TColor& Color) {
  // Searched linearly without case; names not in the table fall back to numbers in Colour.
  static const std::pair<const char*, TColor> Names[] = {
      {"clBlack", clBlack},     {"clMaroon", clMaroon},   {"clGreen", clGreen},         {"clOlive", clOlive},
      {"clNavy", clNavy},       {"clPurple", clPurple},   {"clTeal", clTeal},           {"clGray", clGray},
      {"clSilver", clSilver},   {"clRed", clRed},         {"clLime", clLime},           {"clYellow", clYellow},
      {"clBlue", clBlue},       {"clFuchsia", clFuchsia}, {"clAqua", clAqua},           {"clWhite", clWhite},
      {"clNone", clNone},       {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},    {"clCream", 0xF0FBFF},
      {"clMedGray", 0xA4A0A0},  {"clBtnFace", 0xF0F0F0},  {"clWindow", clWhite},        {"clWindowText", clBlack},
      {"clHighlight", 0xD77800}, {"clHighlightText", clWhite}, {"clGrayText", 0x6D6D6D}, {"clBtnText", clBlack},
      {"clInfoBk", 0xE1FFFF},   {"clMenu", 0xF0F0F0}};
  // The first matching entry wins.
  for (const auto& [N, C] : Names)
    if (Same(N, Name)) {
      Color = C;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- bindings and errors

EFormLoadError::EFormLoadError(const String& F, int L, const String& Message)
    : std::runtime_error(F + (L > 0 ? ":" + std::to_string(L) : String()) + ": " + Message), File(F), Line(L),
      Detail(Message) {}

// Handler names match without case; nullptr when none is bound under the name.
const TFormBindings::THandler* TFormBindings::FindHandler(const String& Name) const {
  for (const THandler& H : FHandlers)
    if (Same(H.Name, Name)) return &H;
  return nullptr;
}

void TFormBindings::AddHandler(const String& Name, std::any Fn, std::type_index Type) {
  // Binding a name again replaces both the callable and its type, keeping one entry per name;
  // Convert later checks Type against the event's type.
  for (THandler& H : FHandlers)
    if (Same(H.Name, Name)) {
      H.Fn = std::move(Fn);
      H.Type = Type;
      return;
    }
  FHandlers.push_back({Name, std::move(Fn), Type});
}

// ---------------------------------------------------------------- parser

namespace {

// Internal failure carrying the line; LoadFormFromText turns it into an EFormLoadError with the
// file name. It does not derive from std::exception, so the catch clauses for std::exception let
// it pass.
struct TLoadFail {
  int Line;
  String Message;
};

enum class TTok { Ident, Int, Float, Str, Sym, Eof };

struct TToken {
  // A default token is Eof; Next answers one whenever the input is used up, however often it is
  // called.
  TTok Kind = TTok::Eof;
  String Text;
  Int64 Int = 0;
  double Float = 0;
  // Line where the token starts; errors point at it.
  int Line = 0;
};

class TLexer {
 public:
  explicit TLexer(const String& Src) : FSrc(Src) {}

  // Lexes one token after blanks and comments; the parser keeps exactly one token of lookahead.
  TToken Next() {
    SkipBlanks();
    TToken T;
    T.Line = FLine;
    if (FPos >= FSrc.size()) return T;
    const char c = FSrc[FPos];
    // Identifiers begin with a letter or '_' and go on with letters, digits and '_'; keywords such
    // as object and end are plain identifiers here.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t B = FPos;
      while (FPos < FSrc.size() && (std::isalnum(static_cast<unsigned char>(FSrc[FPos])) || FSrc[FPos] == '_')) ++FPos;
      T.Kind = TTok::Ident;
      T.Text = FSrc.substr(B, FPos - B);
      return T;
    }
    // A '-' starts a number only when a digit or '$' follows directly, as in -11 or -$10; a lone
    // '-' is not among the symbols and fails as an unexpected character.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        (c == '-' && FPos + 1 < FSrc.size() && (std::isdigit(static_cast<unsigned char>(FSrc[FPos + 1])) || FSrc[FPos + 1] == '$')))
      return Number(T);
    // A '#' reaching here is not the first non-blank of its line, since SkipBlanks takes such a
    // one as a comment; so #13 can start a text only after other characters on the line.
    if (c == '\'' || c == '#') return Text(T);
    T.Kind = TTok::Sym;
    T.Text = String(1, c);
    if (String("=:()[],.+").find(c) == String::npos) throw TLoadFail{FLine, "unexpected character '" + T.Text + "'"};
    ++FPos;
    return T;
  }

 private:
  // FLineStart is set by each newline and cleared at the first token character, so '#' starts a
  // comment only as the first non-blank of a line, while '//' starts one anywhere between tokens.
  void SkipBlanks() {
    for (;;) {
      while (FPos < FSrc.size() && std::isspace(static_cast<unsigned char>(FSrc[FPos]))) {
        if (FSrc[FPos] == '\n') {
          ++FLine;
          FLineStart = true;
        }
        ++FPos;
      }
      if (FPos >= FSrc.size()) return;
      // Quoted text is read by Text, not here, so '//' or '#' inside quotes stays part of the
      // text.
      const bool Slash = FSrc.compare(FPos, 2, "//") == 0;
      if (Slash || (FLineStart && FSrc[FPos] == '#')) {
        while (FPos < FSrc.size() && FSrc[FPos] != '\n') ++FPos;
        continue;
      }
      FLineStart = false;
      return;
    }
  }

  // Scans the whole number-like run, including letters, so that 10px is reported as one bad number
  // rather than as 10 and an identifier.
  TToken Number(TToken T) {
    std::size_t B = FPos;
    bool Neg = false;
    if (FSrc[FPos] == '-') {
      Neg = true;
      ++FPos;
    }
    std::size_t E = FPos;
    // A '+' or '-' is taken only right after e or E, so 2e-3 is one token, while in 1+2 the '+'
    // ends the number.
    while (E < FSrc.size() && (std::isalnum(static_cast<unsigned char>(FSrc[E])) || FSrc[E] == '$' || FSrc[E] == '.' ||
                               FSrc[E] == '_' || ((FSrc[E] == '+' || FSrc[E] == '-') && (FSrc[E - 1] == 'e' || FSrc[E - 1] == 'E'))))
      ++E;
    const String Body = FSrc.substr(FPos, E - FPos);
    FPos = E;
    T.Text = FSrc.substr(B, E - B);
    // Built once so every failure below reports the full text as written, sign included.
    const TLoadFail Bad{T.Line, "bad number '" + T.Text + "'"};
    try {
      std::size_t Used = 0;
      // Hex: 1 to 16 digits after '$', and the value must fit a signed 64-bit integer before the
      // sign is applied; $00704840 gives 7358528.
      if (Body[0] == '$') {
        if (Body.size() < 2 || Body.size() > 17) throw Bad;
        const unsigned long long V = std::stoull(Body.substr(1), &Used, 16);
        if (Used != Body.size() - 1 || V > 0x7FFFFFFFFFFFFFFFull) throw Bad;
        T.Kind = TTok::Int;
        T.Int = Neg ? -static_cast<Int64>(V) : static_cast<Int64>(V);
      } else if (Body.find_first_of(".eE") != String::npos) {
        T.Float = std::stod(Body, &Used);
        // Used must cover the whole body; 1.5x parses 1.5 but leaves x, so it is rejected.
        if (Used != Body.size()) throw Bad;
        T.Kind = TTok::Float;
        if (Neg) T.Float = -T.Float;
      } else {
        const long long V = std::stoll(Body, &Used, 10);
        if (Used != Body.size()) throw Bad;
        T.Kind = TTok::Int;
        T.Int = Neg ? -V : V;
      }
    } catch (const std::logic_error&) {  // invalid_argument, out_of_range
      // std::invalid_argument and std::out_of_range both derive from std::logic_error; the
      // TLoadFail thrown inside the try is not one and passes through unchanged.
      throw Bad;
    }
    return T;
  }

  // 'text' parts and #code parts glued together: 'Line 1'#13#10'Line 2'.
  TToken Text(TToken T) {
    // Alternates quoted parts and #code parts with nothing between them; a blank ends the token,
    // and a following '+' is joined by ParseText.
    T.Kind = TTok::Str;
    while (FPos < FSrc.size() && (FSrc[FPos] == '\'' || FSrc[FPos] == '#')) {
      if (FSrc[FPos] == '#') {
        std::size_t E = ++FPos;
        while (E < FSrc.size() && std::isdigit(static_cast<unsigned char>(FSrc[E]))) ++E;
        // Between one and three digits; # alone or #1234 is an error.
        if (E == FPos || E - FPos > 3) throw TLoadFail{FLine, "bad character code after '#'"};
        const int Code = std::stoi(FSrc.substr(FPos, E - FPos));
        // Only codes 0 to 127 are accepted, so each code adds exactly one byte and the text stays
        // valid UTF-8.
        if (Code > 127) throw TLoadFail{FLine, "character code #" + std::to_string(Code) + " is not ASCII; write the character itself"};
        T.Text += static_cast<char>(Code);
        FPos = E;
        continue;
      }
      ++FPos;
      for (;;) {
        // Quoted text must close on its own line; longer texts are split with '+'.
        if (FPos >= FSrc.size() || FSrc[FPos] == '\n') throw TLoadFail{T.Line, "text not closed by a quote"};
        if (FSrc[FPos] == '\'') {
          // Two quotes in a row stand for one quote: 'It''s' gives It's.
          if (FPos + 1 < FSrc.size() && FSrc[FPos + 1] == '\'') {
            T.Text += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        T.Text += FSrc[FPos++];
      }
    }
    return T;
  }

  // Holds a reference, so the source text must outlive the lexer; LoadFormFromText's Text
  // parameter does.
  const String& FSrc;
  std::size_t FPos = 0;
  int FLine = 1;
  bool FLineStart = true;
};

struct TValue {
  enum TKind { kIdent, kInt, kFloat, kStr, kSet, kList } Kind = kIdent;
  // For numbers and identifiers the text as written, used in error messages; for kStr the joined
  // text.
  String Text;
  Int64 Int = 0;
  double Float = 0;
  // Set element names for kSet, the texts for kList.
  std::vector<String> Items;
  int Line = 0;
};

struct TPropLine {
  String Name;
  // The part after '.', as Height in Font.Height or Strings in Items.Strings; empty for a plain
  // property.
  String Sub;
  TValue Value;
  int Line = 0;
};

struct TNode {
  String Name;
  String Class;
  int Line = 0;
  std::vector<TPropLine> Props;
  std::vector<TNode> Children;
};

class TParser {
 public:
  // Reads the first token at once, so FTok always holds the next token to be examined.
  explicit TParser(const String& Src) : FLex(Src) { Advance(); }

  TNode ParseFile() {
    // An empty file or one with only comments is refused; the file must hold exactly one top-level
    // object.
    if (FTok.Kind == TTok::Eof) throw TLoadFail{FTok.Line, "the file describes no object"};
    TNode Root = ParseObject(0);
    if (FTok.Kind != TTok::Eof) throw TLoadFail{FTok.Line, "text after the final 'end': '" + FTok.Text + "'"};
    return Root;
  }

 private:
  void Advance() { FTok = FLex.Next(); }
  bool IsWord(const char* W) const { return FTok.Kind == TTok::Ident && Same(FTok.Text, W); }
  String Describe() const { return FTok.Kind == TTok::Eof ? "end of file" : "'" + FTok.Text + "'"; }
  void Expect(const char* Sym, const String& What) {
    if (FTok.Kind != TTok::Sym || FTok.Text != Sym) throw TLoadFail{FTok.Line, String("expected ") + What + ", found " + Describe()};
    Advance();
  }
  String ExpectIdent(const char* What) {
    if (FTok.Kind != TTok::Ident) throw TLoadFail{FTok.Line, String("expected ") + What + ", found " + Describe()};
    String S = FTok.Text;
    Advance();
    return S;
  }

  TNode ParseObject(int Depth) {
    // Bounds the recursion; the 66th nested level fails.
    if (Depth > 64) throw TLoadFail{FTok.Line, "objects nested too deeply"};
    if (!IsWord("object")) throw TLoadFail{FTok.Line, "expected 'object', found " + Describe()};
    TNode N;
    N.Line = FTok.Line;
    Advance();
    N.Name = ExpectIdent("the object's name");
    Expect(":", "':' after the object's name");
    N.Class = ExpectIdent("the object's class");
    for (;;) {
      // Reported at the object's own line, where the unclosed object began.
      if (FTok.Kind == TTok::Eof)
        throw TLoadFail{N.Line, "object '" + N.Name + "' is not closed: 'end' missing"};
      if (IsWord("end")) {
        Advance();
        return N;
      }
      // Child objects and property lines may be mixed in any order; they are kept apart in
      // Children and Props.
      if (IsWord("object")) {
        N.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      TPropLine P;
      P.Line = FTok.Line;
      // Since 'object' and 'end' are tested first, a property with either name cannot be written.
      P.Name = ExpectIdent("a property name, 'object' or 'end'");
      if (FTok.Kind == TTok::Sym && FTok.Text == ".") {
        Advance();
        P.Sub = ExpectIdent("a setting name after '.'");
      }
      Expect("=", "'=' after '" + P.Name + (P.Sub.empty() ? String() : "." + P.Sub) + "'");
      P.Value = ParseValue();
      N.Props.push_back(std::move(P));
    }
  }

  TValue ParseValue() {
    TValue V;
    V.Line = FTok.Line;
    // Each value takes exactly the tokens it needs, so the next property's name is the current
    // token afterwards.
    switch (FTok.Kind) {
      case TTok::Ident: V.Kind = TValue::kIdent; V.Text = FTok.Text; Advance(); return V;
      case TTok::Int: V.Kind = TValue::kInt; V.Int = FTok.Int; V.Text = FTok.Text; Advance(); return V;
      case TTok::Float: V.Kind = TValue::kFloat; V.Float = FTok.Float; V.Text = FTok.Text; Advance(); return V;
      case TTok::Str:
        V.Kind = TValue::kStr;
        V.Text = ParseText();
        return V;
      case TTok::Sym:
        if (FTok.Text == "[") {
          V.Kind = TValue::kSet;
          Advance();
          // Elements need commas between them; [] gives an empty set, while a trailing comma, as
          // in [fsBold,], fails as a missing element.
          while (!(FTok.Kind == TTok::Sym && FTok.Text == "]")) {
            if (!V.Items.empty()) Expect(",", "',' or ']' in the set");
            V.Items.push_back(ExpectIdent("a set element"));
          }
          Advance();
          return V;
        }
        if (FTok.Text == "(") {
          V.Kind = TValue::kList;
          Advance();
          while (!(FTok.Kind == TTok::Sym && FTok.Text == ")")) {
            // Commas in a list are optional and ignored, so ('Low' 'High') and ('Low', 'High')
            // give the same items.
            if (FTok.Kind == TTok::Sym && FTok.Text == ",") {
              Advance();
              continue;
            }
            // Only quoted texts may appear in a list, each possibly continued with '+'; end of
            // file before ')' fails here.
            if (FTok.Kind != TTok::Str) throw TLoadFail{FTok.Line, "expected quoted text or ')' in the list, found " + Describe()};
            V.Items.push_back(ParseText());
          }
          Advance();
          return V;
        }
        break;
      case TTok::Eof: break;
    }
    throw TLoadFail{FTok.Line, "expected a value, found " + Describe()};
  }

  String ParseText() {
    String S = FTok.Text;
    Advance();
    // Joins 'a' + 'b' into ab; line breaks around '+' are blanks to the lexer.
    while (FTok.Kind == TTok::Sym && FTok.Text == "+") {
      Advance();
      if (FTok.Kind != TTok::Str) throw TLoadFail{FTok.Line, "expected quoted text after '+'"};
      S += FTok.Text;
      Advance();
    }
    return S;
  }

  TLexer FLex;
  TToken FTok;
};

// ---------------------------------------------------------------- builder

String SymbolList(const std::vector<std::pair<String, Int64>>& Symbols) {
  // Joins the allowed names for error messages, as "fsBold, fsItalic".
  String S;
  for (const auto& [N, V] : Symbols) S += (S.empty() ? "" : ", ") + N;
  return S;
}

class TBuilder {
 public:
  // Holds a reference to the bindings, which must outlive the builder.
  TBuilder(TWinControl* Root, const String& BaseDir, const TFormBindings& B) : FRoot(Root), FBaseDir(BaseDir), FBind(B) {}

  void Build(const TNode& N) {
    // The file's top object is the given Root and must name its class; its name is then given to
    // Root.
    if (!Same(N.Class, FRoot->ClassName()))
      throw TLoadFail{N.Line, "the form is of class " + FRoot->ClassName() + ", the file describes " + N.Class};
    if (!IsPropertyClassRegistered(FRoot->ClassName()))
      throw TLoadFail{N.Line, "class " + FRoot->ClassName() + " has no published properties registered"};
    FRoot->SetName(N.Name);
    Fill(FRoot, N);
  }

  // Every control this builder creates, in creation order, including one that fails right after
  // creation, so a failed load can free them in reverse.
  std::vector<TControl*> Created;

 private:
  void Fill(TControl* C, const TNode& N) {
    // An object's properties are applied before its children are created, in file order.
    for (const TPropLine& P : N.Props) Apply(C, P);
    for (const TNode& K : N.Children) {
      auto* Parent = dynamic_cast<TWinControl*>(C);
      if (!Parent) throw TLoadFail{K.Line, "'" + N.Name + "' (" + N.Class + ") cannot hold controls"};
      // Names must be unique over the whole form, including the form's own name, not just among
      // siblings.
      if (FRoot->FindComponent(K.Name) || Same(K.Name, FRoot->Name()))
        throw TLoadFail{K.Line, "the name '" + K.Name + "' is used twice"};
      TControl* Child = nullptr;
      // Failures of creation, naming or parenting that are not TLoadFail are reported with the
      // child's line, name and class.
      try {
        Child = CreateControlByClass(K.Class, FRoot);
        if (!Child) throw TLoadFail{K.Line, "unknown class '" + K.Class + "'"};
        Created.push_back(Child);
        if (!IsPropertyClassRegistered(Child->ClassName()))
          throw TLoadFail{K.Line, "class " + Child->ClassName() + " has no published properties registered"};
        Child->SetName(K.Name);
        Child->SetParent(Parent);
      } catch (const TLoadFail&) {
        throw;
      } catch (const std::exception& E) {
        throw TLoadFail{K.Line, "cannot create '" + K.Name + "' (" + K.Class + "): " + E.what()};
      }
      // Descends only after the child has its name and parent, so its own children find a
      // TWinControl to sit on.
      Fill(Child, K);
    }
  }

  void Apply(TControl* C, const TPropLine& P) {
    // Looked up along the class chain, so base-class properties are accepted for derived classes.
    const TPropInfo* I = FindPublishedProperty(C->ClassName(), P.Name);
    if (!I) throw TLoadFail{P.Line, "unknown property '" + P.Name + "' of class " + C->ClassName()};
    try {
      // Fonts are never replaced; their settings are changed in the object the getter returns, and
      // a null font makes the line a no-op.
      if (I->Kind == TPropKind::Font) {
        if (P.Sub.empty())
          throw TLoadFail{P.Line, "give the settings of " + P.Name + " as " + P.Name + ".Name, .Height, .Size, .Color, .Style"};
        const TPropValue V = I->Get(C);
        // std::get throws std::bad_variant_access when the getter holds something else; that is
        // caught below and reported with the line.
        TFont* F = const_cast<TFont*>(std::get<const TFont*>(V));
        if (F) SetFont(*F, P);
        return;
      }
      // "Items.Strings = (...)" is read like "Items = (...)".
      const bool ListStrings = I->Kind == TPropKind::StringList && Same(P.Sub, "Strings");
      if (!P.Sub.empty() && !ListStrings) throw TLoadFail{P.Line, "property '" + P.Name + "' has no setting '" + P.Sub + "'"};
      // The value is checked and converted against the property's kind before the setter runs, so
      // a wrong value never reaches the control.
      I->Set(C, Convert(*I, P.Value, P.Name));
    } catch (const TLoadFail&) {
      throw;
    } catch (const std::exception& E) {
      throw TLoadFail{P.Line, "cannot set " + P.Name + ": " + E.what()};
    } catch (...) {
      throw TLoadFail{P.Line, "cannot set " + P.Name};
    }
  }

  static TLoadFail Wrong(const TValue& V, const String& Prop, const String& Want) {
    // Shows what was found: quoted text in quotes, sets and lists by kind, other values as
    // written.
    const String Got = V.Kind == TValue::kStr ? "'" + V.Text + "'" : V.Kind == TValue::kSet ? "a set" : V.Kind == TValue::kList ? "a list" : V.Text;
    return TLoadFail{V.Line, Prop + " needs " + Want + ", found " + Got};
  }

  static Int64 Integer(const TValue& V, const String& Prop, Int64 Lo, Int64 Hi) {
    // Only integer tokens pass; 1.5 or a name is reported as a bad number.
    if (V.Kind != TValue::kInt) throw TLoadFail{V.Line, "bad number '" + V.Text + "' for " + Prop};
    if (V.Int < Lo || V.Int > Hi) throw TLoadFail{V.Line, "number " + V.Text + " out of range for " + Prop};
    return V.Int;
  }

  static TColor Colour(const TValue& V, const String& Prop) {
    TColor C = 0;
    if (V.Kind == TValue::kIdent) {
      if (!ColorFromName(V.Text, C)) throw TLoadFail{V.Line, "unknown colour '" + V.Text + "' for " + Prop};
      return C;
    }
    // Numbers from 0 to $FFFFFFFF are accepted and passed through a 32-bit unsigned value into
    // TColor.
    return static_cast<TColor>(static_cast<std::uint32_t>(Integer(V, Prop, 0, 0xFFFFFFFFll)));
  }

  static Int64 Symbol(const TValue& V, const String& Prop, const std::vector<std::pair<String, Int64>>& Symbols) {
    // A value that is not a name, such as a number, falls through to the error listing the allowed
    // names.
    if (V.Kind == TValue::kIdent)
      for (const auto& [N, X] : Symbols)
        if (Same(N, V.Text)) return X;
    throw TLoadFail{V.Line, "unknown value '" + V.Text + "' for " + Prop + " (" + SymbolList(Symbols) + ")"};
  }

  // ORs the values of the named elements: [fsBold, fsItalic] gives fsBold | fsItalic; an empty set
  // gives 0 and a repeated name changes nothing.
  static Int64 SetOf(const TValue& V, const String& Prop, const std::vector<std::pair<String, Int64>>& Symbols) {
    if (V.Kind != TValue::kSet) throw Wrong(V, Prop, "a set such as [" + (Symbols.empty() ? String() : Symbols[0].first) + "]");
    Int64 Bits = 0;
    for (const String& E : V.Items) {
      TValue One;
      One.Kind = TValue::kIdent;
      One.Text = E;
      One.Line = V.Line;
      Bits |= Symbol(One, Prop, Symbols);
    }
    return Bits;
  }

  TPropValue Convert(const TPropInfo& I, const TValue& V, const String& Prop) {
    switch (I.Kind) {
      // Integer properties take values within the 32-bit signed range only.
      case TPropKind::Integer: return Integer(V, Prop, INT32_MIN, INT32_MAX);
      case TPropKind::Color: return static_cast<Int64>(Colour(V, Prop));
      case TPropKind::Boolean:
        // Booleans are passed as 0 or 1 in an Int64.
        if (V.Kind == TValue::kIdent && (Same(V.Text, "True") || Same(V.Text, "False"))) return static_cast<Int64>(Same(V.Text, "True"));
        throw Wrong(V, Prop, "True or False");
      case TPropKind::Char:
        // An empty text gives code 0; more than one byte is rejected, so a non-ASCII character,
        // several bytes in UTF-8, cannot be given.
        if (V.Kind == TValue::kStr && V.Text.size() <= 1) return static_cast<Int64>(V.Text.empty() ? 0 : static_cast<unsigned char>(V.Text[0]));
        throw Wrong(V, Prop, "one quoted character");
      case TPropKind::Enumeration: return Symbol(V, Prop, I.Symbols);
      case TPropKind::Set: return SetOf(V, Prop, I.Symbols);
      case TPropKind::Float:
        if (V.Kind == TValue::kFloat) return V.Float;
        // An integer is accepted for a real property and widened: 2 becomes 2.0.
        if (V.Kind == TValue::kInt) return static_cast<double>(V.Int);
        throw TLoadFail{V.Line, "bad number '" + V.Text + "' for " + Prop};
      case TPropKind::String:
        if (V.Kind == TValue::kStr) return V.Text;
        throw Wrong(V, Prop, "quoted text");
      case TPropKind::StringList:
        if (V.Kind == TValue::kList) return V.Items;
        // A single quoted text gives a one-line list.
        if (V.Kind == TValue::kStr) return std::vector<String>{V.Text};
        throw Wrong(V, Prop, "a list of quoted texts");
      case TPropKind::Picture: {
        if (V.Kind != TValue::kStr) throw Wrong(V, Prop, "a quoted picture file name");
        const QString Rel = QString::fromStdString(V.Text);
        // Relative names are taken from the folder of the form file (BaseDir), absolute ones as
        // they are.
        const QString Path = QFileInfo(Rel).isAbsolute() ? Rel : QDir(QString::fromStdString(FBaseDir)).filePath(Rel);
        QImage Img = LoadPictureFile(Path.toStdString());
        if (Img.isNull()) throw TLoadFail{V.Line, "cannot read the picture '" + V.Text + "'"};
        return Img;
      }
      case TPropKind::Event: {
        if (V.Kind != TValue::kIdent) throw Wrong(V, Prop, "a handler name");
        const TFormBindings::THandler* H = FBind.FindHandler(V.Text);
        if (!H) throw TLoadFail{V.Line, "unknown handler '" + V.Text + "' for " + Prop};
        // The handler's recorded type must equal the event's type exactly; a handler bound for
        // another signature is refused.
        if (H->Type != I.EventType) throw TLoadFail{V.Line, "handler '" + V.Text + "' does not fit the event " + Prop};
        return H->Fn;
      }
      // Fonts are handled by SetFont in Apply before Convert is reached, so this case only falls
      // through to the error.
      case TPropKind::Font: break;
    }
    throw TLoadFail{V.Line, Prop + " cannot be set from a form file"};
  }

  static void SetFont(TFont& F, const TPropLine& P) {
    // Used in messages as, for example, Font.Height.
    const String Prop = P.Name + "." + P.Sub;
    const TValue& V = P.Value;
    if (Same(P.Sub, "Name")) {
      if (V.Kind != TValue::kStr) throw Wrong(V, Prop, "quoted text");
      F.SetName(V.Text);
    } else if (Same(P.Sub, "Height")) {
      // Height and Size both accept -1000 to 1000.
      F.SetHeight(static_cast<int>(Integer(V, Prop, -1000, 1000)));
    } else if (Same(P.Sub, "Size")) {
      F.SetSize(static_cast<int>(Integer(V, Prop, -1000, 1000)));
    } else if (Same(P.Sub, "Color")) {
      F.SetColor(Colour(V, Prop));
    } else if (Same(P.Sub, "Orientation")) {
      // Orientation accepts -3600 to 3600.
      F.SetOrientation(static_cast<int>(Integer(V, Prop, -3600, 3600)));
    } else if (Same(P.Sub, "Style")) {
      static const std::vector<std::pair<String, Int64>> Styles = {
          {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
      F.SetStyle(static_cast<TFontStyles>(SetOf(V, Prop, Styles)));
    } else {
      throw TLoadFail{P.Line, "unknown font setting '" + P.Sub + "' (Name, Height, Size, Color, Style, Orientation)"};
    }
  }

  TWinControl* FRoot;
  String FBaseDir;
  const TFormBindings& FBind;
};

}  // namespace

void LoadFormFromText(TWinControl* Root, const String& Text, const String& FileName, const String& BaseDir,
                      const TFormBindings& Bindings) {
  RegisterStandardClasses();
  // Standard classes are registered before any check, so the registry is filled even for a call
  // that fails.
  if (!Root) throw EFormLoadError(FileName, 0, "no form to load into");
  TNode Tree;
  // The whole text is parsed before any control is made, so a syntax error creates nothing.
  try {
    Tree = TParser(Text).ParseFile();
  } catch (const TLoadFail& F) {
    throw EFormLoadError(FileName, F.Line, F.Message);
  }
  TBuilder B(Root, BaseDir, Bindings);
  try {
    B.Build(Tree);
    for (const TFormBindings::TField& F : Bindings.Fields())
      if (!F.Assign(Root->FindComponent(F.Name)))
        throw TLoadFail{0, "control '" + F.Name + "' is missing or of another class than the form expects"};
  } catch (const TLoadFail& F) {
    // Frees created controls newest first; the root keeps the name and properties already applied
    // to it.
    for (auto It = B.Created.rbegin(); It != B.Created.rend(); ++It) delete *It;
    throw EFormLoadError(FileName, F.Line, F.Message);
  }
  // A form's OnCreate runs once its controls exist.
  if (auto* Form = dynamic_cast<TForm*>(Root)) Form->DoCreate();
}

void LoadForm(TWinControl* Root, const String& FileName, const TFormBindings& Bindings) {
  // Refused before opening: files that do not exist or are not regular files.
  if (!FileExists(FileName)) throw EFormLoadError(FileName, 0, "no such form file (or not a regular file)");
  QFile F(QString::fromStdString(FileName));
  if (!F.open(QIODevice::ReadOnly)) throw EFormLoadError(FileName, 0, "cannot open the form file");
  // Reads at most one byte more than 16 MiB, enough to tell a larger file apart without reading
  // all of it.
  const QByteArray Data = F.read(16 * 1024 * 1024 + 1);
  if (Data.size() > 16 * 1024 * 1024) throw EFormLoadError(FileName, 0, "the form file is too large");
  // The absolute folder of the form file; picture names in the file are resolved against it.
  const String BaseDir = QFileInfo(F).absolutePath().toStdString();
  LoadFormFromText(Root, Data.toStdString(), FileName, BaseDir, Bindings);
}
