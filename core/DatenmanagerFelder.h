// The state store's fields, declared once. Each entry names the field's C++
// type, its name, the accessor stem (name with a capital first letter, a
// leading underscore dropped), its lock slot and the getter prefix.
//
// FELD(typ, name, Stamm, slot, getPrefix)          field with accessors
// OHNE_ZUGRIFF(typ, name, slot)                     field without accessors
//
// Everything about a field (storage, slot, accessors, tests of initial
// values) is generated from this list.
#pragma once

#define OMSI_DATENMANAGER_FELDER(FELD, OHNE_ZUGRIFF)                                         \
  /* control */                                                                              \
  FELD(bool, kollisionAus, KollisionAus, 122, is)                                            \
  FELD(std::int32_t, sollPausieren, SollPausieren, 123, is)                                  \
  FELD(bool, freiesSpiel, FreiesSpiel, 124, is)                                              \
  /* position */                                                                             \
  FELD(std::int32_t, kachel, Kachel, 5, get)                                                 \
  FELD(float, x, X, 8, get)                                                                  \
  FELD(float, y, Y, 7, get)                                                                  \
  FELD(float, z, Z, 6, get)                                                                  \
  FELD(float, zeile45, Zeile45, 129, get)                                                    \
  FELD(float, zeile47, Zeile47, 130, get)                                                    \
  /* timetable */                                                                            \
  FELD(std::int32_t, linie, Linie, 125, get)                                                 \
  FELD(std::int32_t, umlauf, Umlauf, 126, get)                                               \
  FELD(std::int32_t, trip, Trip, 127, get)                                                   \
  FELD(std::int32_t, fahrplanaktivInt, FahrplanaktivInt, 128, get)                           \
  OHNE_ZUGRIFF(std::string, fahrplanAktiv, 106)                                              \
  FELD(std::string, fahrplanpfad, Fahrplanpfad, 101, get)                                    \
  FELD(std::string, fahrplanpfadbmp, Fahrplanpfadbmp, 100, get)                              \
  FELD(std::string, zielhaltestelle, Zielhaltestelle, 102, get)                              \
  FELD(std::string, naechsteHaltestelle, NaechsteHaltestelle, 103, get)                      \
  FELD(std::string, haltewunsch, Haltewunsch, 104, get)                                      \
  FELD(std::string, verspaetung, Verspaetung, 99, get)                                       \
  /* statistics: the driver record */                                                        \
  FELD(std::int32_t, haltestellen, Haltestellen, 23, get)                                    \
  FELD(std::int32_t, haltestellenzuSpaet, HaltestellenzuSpaet, 22, get)                      \
  FELD(std::int32_t, haltestellenzuFrueh, HaltestellenzuFrueh, 21, get)                      \
  FELD(std::int32_t, gefahreneStrecke, GefahreneStrecke, 20, get)                            \
  FELD(std::int32_t, unfaelle, Unfaelle, 19, get)                                            \
  FELD(std::int32_t, fahrerflucht, Fahrerflucht, 18, get)                                    \
  FELD(std::int32_t, schwereUnfaelle, SchwereUnfaelle, 17, get)                              \
  FELD(std::int32_t, verletzteFussgaenger, VerletzteFussgaenger, 16, get)                    \
  FELD(std::int32_t, ticketsVerkauft, TicketsVerkauft, 15, get)                              \
  FELD(float, einnahmen, Einnahmen, 9, get)                                                  \
  FELD(std::int32_t, fahrgastkomfort1, Fahrgastkomfort1, 14, get)                            \
  FELD(std::int32_t, fahrgastkomfort2, Fahrgastkomfort2, 13, get)                            \
  FELD(std::int32_t, fahrscheinverkaufBewertung1, FahrscheinverkaufBewertung1, 12, get)      \
  FELD(std::int32_t, fahrscheinverkaufBewertung2, FahrscheinverkaufBewertung2, 11, get)      \
  FELD(float, fahrstil, Fahrstil, 10, get)                                                   \
  /* incidents */                                                                            \
  FELD(float, kollisionGeschwindigkeit, KollisionGeschwindigkeit, 1, get)                    \
  FELD(float, kollisionX, KollisionX, 4, get)                                                \
  FELD(float, kollisionY, KollisionY, 3, get)                                                \
  FELD(float, kollisionZ, KollisionZ, 2, get)                                                \
  FELD(std::string, geblitzt, Geblitzt, 0, get)                                              \
  /* doors */                                                                                \
  FELD(bool, tuer0, Tuer0, 50, is)                                                           \
  FELD(bool, tuer1, Tuer1, 49, is)                                                           \
  FELD(bool, tuer2, Tuer2, 48, is)                                                           \
  FELD(bool, tuer3, Tuer3, 47, is)                                                           \
  FELD(bool, tuer4, Tuer4, 46, is)                                                           \
  FELD(bool, tuer5, Tuer5, 45, is)                                                           \
  FELD(bool, tuer6, Tuer6, 44, is)                                                           \
  FELD(bool, tuer7, Tuer7, 43, is)                                                           \
  FELD(bool, tuer0Oeffnen, Tuer0Oeffnen, 42, is)                                             \
  FELD(bool, tuer1Oeffnen, Tuer1Oeffnen, 41, is)                                             \
  FELD(bool, tuer2Oeffnen, Tuer2Oeffnen, 40, is)                                             \
  FELD(bool, tuer3Oeffnen, Tuer3Oeffnen, 39, is)                                             \
  FELD(bool, tuer0Offen, Tuer0Offen, 118, is)                                                \
  FELD(bool, tuer1Offen, Tuer1Offen, 117, is)                                                \
  FELD(bool, tuer2Offen, Tuer2Offen, 116, is)                                                \
  FELD(bool, tuer3Offen, Tuer3Offen, 115, is)                                                \
  FELD(bool, tuer4Offen, Tuer4Offen, 114, is)                                                \
  FELD(bool, tuer5Offen, Tuer5Offen, 113, is)                                                \
  FELD(bool, tuer6Offen, Tuer6Offen, 112, is)                                                \
  FELD(bool, tuer7Offen, Tuer7Offen, 111, is)                                                \
  FELD(std::string, tuerOffen, TuerOffen, 94, get)                                           \
  /* damage */                                                                               \
  FELD(bool, heizungKaputt, HeizungKaputt, 26, is)                                           \
  FELD(bool, engineKaputt, EngineKaputt, 27, is)                                             \
  FELD(bool, elektronikKaputt, ElektronikKaputt, 28, is)                                     \
  FELD(bool, scheibenwischerKaputt, ScheibenwischerKaputt, 29, is)                           \
  FELD(bool, tuerHKaputt, TuerHKaputt, 30, is)                                               \
  FELD(bool, tuerVKaputt, TuerVKaputt, 31, is)                                               \
  FELD(bool, blinkerRKaputt, BlinkerRKaputt, 32, is)                                         \
  FELD(bool, blinkerLKaputt, BlinkerLKaputt, 33, is)                                         \
  FELD(bool, lichtRHKaputt, LichtRHKaputt, 34, is)                                           \
  FELD(bool, lichtLHKaputt, LichtLHKaputt, 35, is)                                           \
  FELD(bool, lichtRVKaputt, LichtRVKaputt, 36, is)                                           \
  FELD(bool, lichtLVKaputt, LichtLVKaputt, 37, is)                                           \
  FELD(Liste, aktuelleSchaedenSl, AktuelleSchaedenSl, 119, get)                              \
  /* IBIS keys */                                                                            \
  FELD(bool, fortschaltungB, FortschaltungB, 51, is)                                         \
  FELD(bool, rueckB, RueckB, 52, is)                                                         \
  FELD(bool, vorB, VorB, 53, is)                                                             \
  FELD(bool, zielB, ZielB, 54, is)                                                           \
  FELD(bool, routeB, RouteB, 55, is)                                                         \
  FELD(bool, linieB, LinieB, 56, is)                                                         \
  FELD(bool, eingabeB, EingabeB, 57, is)                                                     \
  FELD(bool, loeschenB, LoeschenB, 58, is)                                                   \
  FELD(bool, _0, 0, 59, is)                                                                  \
  FELD(bool, _1, 1, 68, is)                                                                  \
  FELD(bool, _2, 2, 67, is)                                                                  \
  FELD(bool, _3, 3, 66, is)                                                                  \
  FELD(bool, _4, 4, 65, is)                                                                  \
  FELD(bool, _5, 5, 64, is)                                                                  \
  FELD(bool, _6, 6, 63, is)                                                                  \
  FELD(bool, _7, 7, 62, is)                                                                  \
  FELD(bool, _8, 8, 61, is)                                                                  \
  FELD(bool, _9, 9, 60, is)                                                                  \
  FELD(bool, ibis_oeffnenB, Ibis_oeffnenB, 69, is)                                           \
  FELD(std::string, ibis, Ibis, 95, get)                                                     \
  /* ticket keys */                                                                          \
  FELD(bool, sichtKassierTisch, SichtKassierTisch, 70, is)                                   \
  FELD(bool, change_geben, Change_geben, 71, is)                                             \
  FELD(bool, giveTicket, GiveTicket, 72, is)                                                 \
  FELD(bool, ticketCancel, TicketCancel, 73, is)                                             \
  FELD(bool, ticketEnter, TicketEnter, 74, is)                                               \
  FELD(bool, ticket1, Ticket1, 79, is)                                                       \
  FELD(bool, ticket2, Ticket2, 78, is)                                                       \
  FELD(bool, ticket3, Ticket3, 77, is)                                                       \
  FELD(bool, ticket4, Ticket4, 76, is)                                                       \
  FELD(bool, ticket5, Ticket5, 75, is)                                                       \
  /* money keys */                                                                           \
  FELD(bool, _15_00, 15_00, 80, is)                                                          \
  FELD(bool, _8_00, 8_00, 81, is)                                                            \
  FELD(bool, _5_00, 5_00, 82, is)                                                            \
  FELD(bool, _4_00, 4_00, 83, is)                                                            \
  FELD(bool, _2_00, 2_00, 84, is)                                                            \
  FELD(bool, _1_50, 1_50, 85, is)                                                            \
  FELD(bool, _1_00, 1_00, 86, is)                                                            \
  FELD(bool, _0_50, 0_50, 87, is)                                                            \
  FELD(bool, _0_30, 0_30, 88, is)                                                            \
  FELD(bool, _0_15, 0_15, 89, is)                                                            \
  FELD(bool, _0_10, 0_10, 90, is)                                                            \
  FELD(bool, _0_05, 0_05, 91, is)                                                            \
  FELD(bool, geld_nehmen, Geld_nehmen, 92, is)                                               \
  /* vehicle and environment */                                                              \
  FELD(std::string, geschwindigkeit, Geschwindigkeit, 110, get)                              \
  FELD(std::string, geschwindigkeitdezimal, Geschwindigkeitdezimal, 109, get)                \
  FELD(std::string, tankProzent, TankProzent, 105, get)                                      \
  FELD(std::string, fahrgaeste, Fahrgaeste, 107, get)                                        \
  FELD(std::string, innentemperatur, Innentemperatur, 108, get)                              \
  FELD(std::string, aussentemperatur, Aussentemperatur, 98, get)                             \
  FELD(std::string, uhrzeit, Uhrzeit, 97, get)                                               \
  FELD(std::string, uhrzeitSekundenSeitMitternacht, UhrzeitSekundenSeitMitternacht, 96, get) \
  /* chat */                                                                                 \
  FELD(std::string, chatOffen, ChatOffen, 93, get)                                           \
  FELD(bool, chatschliessen, Chatschliessen, 38, is)                                         \
  /* setup */                                                                                \
  FELD(std::string, fahrername, Fahrername, 24, get)                                         \
  FELD(bool, multiplayerAktiv, MultiplayerAktiv, 25, is)                                     \
  FELD(std::string, omsiPfad, OmsiPfad, 121, get)                                            \
  FELD(Liste, configSl, ConfigSl, 120, get)
