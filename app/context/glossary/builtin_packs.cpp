// The table of the built-in packs: the pack texts of packs/, embedded at build time, in listing order.
#include <array>
#include <cstdint>

#include "context/glossary/pack_files.h"
#include "embedded/pack_agri_food.h"
#include "embedded/pack_automotive.h"
#include "embedded/pack_aviation_travel.h"
#include "embedded/pack_battery_ev.h"
#include "embedded/pack_business.h"
#include "embedded/pack_construction.h"
#include "embedded/pack_design_creative.h"
#include "embedded/pack_education_research.h"
#include "embedded/pack_energy.h"
#include "embedded/pack_finance.h"
#include "embedded/pack_healthcare.h"
#include "embedded/pack_hospitality_events.h"
#include "embedded/pack_hr_legal.h"
#include "embedded/pack_idioms.h"
#include "embedded/pack_insurance.h"
#include "embedded/pack_it.h"
#include "embedded/pack_ko_slang.h"
#include "embedded/pack_logistics.h"
#include "embedded/pack_manufacturing.h"
#include "embedded/pack_media_production.h"
#include "embedded/pack_names.h"
#include "embedded/pack_performing_arts.h"
#include "embedded/pack_pharma_biotech.h"
#include "embedded/pack_product.h"
#include "embedded/pack_public_sector.h"
#include "embedded/pack_retail_ecommerce.h"
#include "embedded/pack_sales_marketing.h"
#include "embedded/pack_semiconductor.h"
#include "embedded/pack_sports.h"
#include "embedded/pack_supply_chain.h"
#include "embedded/pack_telecom.h"

namespace tavro::app::context {
namespace {

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::span<const core::BuiltinPack> built_in_packs() {
  static const std::array<core::BuiltinPack, 31> table{{
      {"business.txt", text_of(embedded::pack_business())},
      {"sales-marketing.txt", text_of(embedded::pack_sales_marketing())},
      {"product.txt", text_of(embedded::pack_product())},
      {"it.txt", text_of(embedded::pack_it())},
      {"finance.txt", text_of(embedded::pack_finance())},
      {"hr-legal.txt", text_of(embedded::pack_hr_legal())},
      {"supply-chain.txt", text_of(embedded::pack_supply_chain())},
      {"manufacturing.txt", text_of(embedded::pack_manufacturing())},
      {"semiconductor.txt", text_of(embedded::pack_semiconductor())},
      {"battery-ev.txt", text_of(embedded::pack_battery_ev())},
      {"automotive.txt", text_of(embedded::pack_automotive())},
      {"healthcare.txt", text_of(embedded::pack_healthcare())},
      {"pharma-biotech.txt", text_of(embedded::pack_pharma_biotech())},
      {"construction.txt", text_of(embedded::pack_construction())},
      {"logistics.txt", text_of(embedded::pack_logistics())},
      {"aviation-travel.txt", text_of(embedded::pack_aviation_travel())},
      {"energy.txt", text_of(embedded::pack_energy())},
      {"retail-ecommerce.txt", text_of(embedded::pack_retail_ecommerce())},
      {"hospitality-events.txt", text_of(embedded::pack_hospitality_events())},
      {"media-production.txt", text_of(embedded::pack_media_production())},
      {"performing-arts.txt", text_of(embedded::pack_performing_arts())},
      {"education-research.txt", text_of(embedded::pack_education_research())},
      {"public-sector.txt", text_of(embedded::pack_public_sector())},
      {"telecom.txt", text_of(embedded::pack_telecom())},
      {"insurance.txt", text_of(embedded::pack_insurance())},
      {"agri-food.txt", text_of(embedded::pack_agri_food())},
      {"design-creative.txt", text_of(embedded::pack_design_creative())},
      {"sports.txt", text_of(embedded::pack_sports())},
      {"ko-slang.txt", text_of(embedded::pack_ko_slang())},
      {"idioms.txt", text_of(embedded::pack_idioms())},
      {"names.txt", text_of(embedded::pack_names())},
  }};
  return table;
}

}  // namespace tavro::app::context
