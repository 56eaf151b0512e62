#pragma once
// The personal finance worksheets: real estate (menu letter O), IRA (P) and
// buying versus leasing (Q). Each runs from its menu letter until ESC.
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Slots of the real estate worksheet; slot k is drawn on row k + 1, and row
// 0 and slot 5 hold its two headings.
namespace estate_slot {
inline constexpr int sale = 0;           // sale price of the current home
inline constexpr int fee = 1;            // agent's fees, percent of the sale price
inline constexpr int sale_cost = 2;      // closing costs of the sale
inline constexpr int mortgage = 3;       // balance of the existing mortgage
inline constexpr int net = 4;            // what the sale brings in
inline constexpr int new_home = 5;       // the heading "NEW HOME:"
inline constexpr int price = 6;          // price of the new home
inline constexpr int points = 7;         // percent of the loan, financed into it
inline constexpr int purchase_cost = 8;  // closing costs of the purchase
inline constexpr int cash = 9;           // cash added to the net proceeds
inline constexpr int down = 10;          // net proceeds + cash
inline constexpr int loan = 11;          // A
inline constexpr int rate = 12;          // B, percent per year
inline constexpr int periods_per_year = 13;
inline constexpr int years = 14;         // D
inline constexpr int payment = 15;       // E, principal and interest
inline constexpr int balloon = 16;       // F
inline constexpr int minimum = 17;       // the interest-only payment
inline constexpr int loan_percent = 18;  // the loan as percent of the price
inline constexpr int insurance = 19;     // per year
inline constexpr int taxes = 20;         // per year
inline constexpr int total = 21;         // payment plus insurance and taxes per period
}  // namespace estate_slot

// Slots of the IRA worksheet; row 0 and slot 6 hold its two headings.
namespace ira_slot {
inline constexpr int now = 0;                   // A, the balance today
inline constexpr int rate_before = 1;           // B, percent per year
inline constexpr int periods_before = 2;        // deposits per year
inline constexpr int years_to_retire = 3;       // D
inline constexpr int deposit = 4;               // E, at the start of each period
inline constexpr int at_retirement = 5;         // F, in both sections
inline constexpr int after_heading = 6;         // "AFTER RETIREMENT:"
inline constexpr int first_withdrawal = 7;      // G, taken out of F first
inline constexpr int rate_after = 8;            // H, percent per year
inline constexpr int periods_after = 9;         // withdrawals per year
inline constexpr int years_of_withdrawals = 10; // J
inline constexpr int withdrawal = 11;           // K, at the start of each period
inline constexpr int minimum = 12;              // (F - G) * i2; the bar never reaches it
}  // namespace ira_slot

// Slots of the buying versus leasing worksheet; row 0 stays blank, slots 1
// and 10 hold its headings.
namespace lease_slot {
inline constexpr int price = 0;             // used by both sections
inline constexpr int purchase_heading = 1;  // "PURCHASE:"
inline constexpr int cash = 2;              // paid at purchase
inline constexpr int loan = 3;              // A
inline constexpr int loan_rate = 4;         // B, percent per year
inline constexpr int loan_periods = 5;      // loan payments per year
inline constexpr int loan_years = 6;        // D
inline constexpr int loan_payment = 7;      // E, at the end of each period
inline constexpr int balloon = 8;           // F
inline constexpr int minimum = 9;           // LOAN * i1; the bar never reaches it
inline constexpr int lease_heading = 10;    // "LEASE:"
inline constexpr int lease_payment = 11;    // G, at the start of each period
inline constexpr int lease_rate = 12;       // H, percent per year
inline constexpr int lease_periods = 13;    // lease payments per year
inline constexpr int lease_years = 14;      // J
inline constexpr int residual = 15;         // K, the item's value at the end
}  // namespace lease_slot

void run_real_estate_worksheet(Worksheets& ws);
void run_ira_worksheet(Worksheets& ws);
void run_buying_versus_leasing_worksheet(Worksheets& ws);

// Their lines, as the screens draw them and the subcommands read them.
extern const WorksheetDescription real_estate_description;
extern const WorksheetDescription ira_description;
extern const WorksheetDescription buy_or_lease_description;

}  // namespace fincalc
