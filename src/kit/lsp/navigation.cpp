// Go to definition and find references, for variables with literal names:
// their stores are `name ... =`, their reads `name $`.
#include "kit/lsp/features.hpp"

namespace vorn::kit::lsp {

namespace {

TJson Locations(TLspDocument& document, const TKitVariable& variable, bool stores, bool reads) {
  TJson locations = TJson::array();
  for (const TKitSite& site : variable.Sites) {
    if (!(site.Kind == TKitSiteKind::Store ? stores : reads)) continue;
    locations.push_back(
        {{"uri", document.Uri()}, {"range", ToJson(document.Lines().RangeOf(site.Name))}});
  }
  return locations;
}

const TKitVariable* VariableAt(TLspDocument& document, TLspPosition position) {
  return document.Analysis().SiteAt(document.Lines().OffsetOf(position)).first;
}

} // namespace

TJson Definition(TLspDocument& document, TLspPosition position) {
  const TKitVariable* variable = VariableAt(document, position);
  if (!variable || !variable->FirstStore()) return nullptr;
  return Locations(document, *variable, /*stores=*/true, /*reads=*/false);
}

TJson References(TLspDocument& document, TLspPosition position, bool stores) {
  const TKitVariable* variable = VariableAt(document, position);
  if (!variable) return TJson::array();
  return Locations(document, *variable, stores, /*reads=*/true);
}

} // namespace vorn::kit::lsp
