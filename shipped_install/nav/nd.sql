-- The shipped navigation data: an invented region of about 300 NM around
-- the default start position (48.0 N, 11.0 E). Every facility, ident and
-- frequency here is made up for the simulator; none is meant for navigation.

INSERT INTO config (val) VALUES ('KVZNAV'), ('2412'), ('23JAN25');

INSERT INTO Airports (ID, Name, ICAO, Region, Latitude, Longitude, Elevation) VALUES
  (1, 'HOMEFIELD', 'XKHM', 'XK', 48.000000, 11.000000, 1640),
  (2, 'NORDBERG', 'XKNB', 'XK', 49.420000, 11.350000, 1120),
  (3, 'SEEWALD', 'XKSW', 'XK', 47.250000, 9.800000, 1480),
  (4, 'OSTTAL', 'XKOT', 'XK', 48.350000, 13.400000, 1050),
  (5, 'WESTERAU', 'XKWE', 'XK', 48.600000, 8.200000, 620),
  (6, 'ALPENTOR', 'XKAL', 'XK', 46.900000, 11.600000, 2180),
  (7, 'DONAUFELD', 'XKDO', 'XK', 48.900000, 12.300000, 1210),
  (8, 'RHEINHANG', 'XKRH', 'XK', 50.000000, 8.900000, 390);

INSERT INTO Runways (ID, AirportID, Ident, TrueHeading, Length, Width, Surface, Latitude, Longitude, Elevation) VALUES
  (1, 1, '09', 90.0, 6500, 148, 'ASP', 48.000000, 10.986656, 1640),
  (2, 1, '27', 270.0, 6500, 148, 'ASP', 48.000000, 11.013344, 1640),
  (3, 2, '10', 100.0, 7200, 148, 'ASP', 49.421717, 11.335027, 1120),
  (4, 2, '28', 280.0, 7200, 148, 'ASP', 49.418283, 11.364973, 1120),
  (5, 3, '06', 60.0, 5400, 98, 'ASP', 47.246291, 9.790537, 1480),
  (6, 3, '24', 240.0, 5400, 98, 'ASP', 47.253709, 9.809463, 1480),
  (7, 4, '14', 140.0, 8200, 148, 'ASP', 48.358629, 13.389106, 1050),
  (8, 4, '32', 320.0, 8200, 148, 'ASP', 48.341371, 13.410894, 1050),
  (9, 5, '03', 30.0, 5900, 98, 'ASP', 48.592981, 8.193872, 620),
  (10, 5, '21', 210.0, 5900, 98, 'ASP', 48.607019, 8.206128, 620),
  (11, 6, '08', 80.0, 6100, 148, 'ASP', 46.898545, 11.587923, 2180),
  (12, 6, '26', 260.0, 6100, 148, 'ASP', 46.901455, 11.612077, 2180),
  (13, 7, '11', 110.0, 4900, 98, 'ASP', 48.902302, 12.290379, 1210),
  (14, 7, '29', 290.0, 4900, 98, 'ASP', 48.897698, 12.309621, 1210),
  (15, 8, '07', 70.0, 9800, 197, 'ASP', 49.995396, 8.880321, 390),
  (16, 8, '25', 250.0, 9800, 197, 'ASP', 50.004604, 8.919679, 390);

-- Localizer courses are magnetic, as the receivers take them: the runway's
-- true heading less the variation there (about 4.5 to 5.4 degrees east).
INSERT INTO ILSes (ID, RunwayID, Freq, GsAngle, Latitude, Longitude, Category, Ident, LocCourse, CrossingHeight,
                   HasDme, Elevation, GsLatitude, GsLongitude, DmeLatitude, DmeLongitude) VALUES
  (1, 2, 0x1103000, 3.0, 48.000000, 10.982551, 1, 'IXHM', 265.1, 50, 1, 1640, 48.001099, 11.009238, 48.001099, 11.009238),
  (2, 1, 0x1115000, 3.0, 48.000000, 11.017449, 1, 'IXHW', 85.1, 50, 1, 1640, 47.998901, 10.990762, 47.998901, 10.990762),
  (3, 4, 0x1097000, 3.0, 49.422194, 11.330869, 2, 'INBG', 274.9, 50, 1, 1120, 49.419842, 11.361107, 49.419842, 11.361107),
  (4, 8, 0x1089000, 3.0, 48.360733, 13.386453, 1, 'IOTL', 314.6, 50, 0, 1050, 48.344182, 13.409504, NULL, NULL),
  (5, 16, 0x1109000, 3.0, 49.994456, 8.876300, 3, 'IRHN', 245.5, 50, 1, 390, 50.004697, 8.915078, 50.004697, 8.915078);

INSERT INTO Navaids (ID, Ident, Type, Name, Freq, Range, Class, Latitude, Longitude, Elevation) VALUES
  (1, 'HMV', 4, 'HOMEFIELD', 0x1152000, 130, 'H', 48.050000, 11.100000, 1700),
  (2, 'NBG', 2, 'NORDBERG', 0x1164000, 130, 'H', 49.450000, 11.400000, 1200),
  (3, 'SWD', 4, 'SEEWALD', 0x1138000, 40, 'L', 47.230000, 9.750000, 1500),
  (4, 'OTL', 1, 'OSTTAL', 0x1126000, 40, 'L', 48.320000, 13.350000, 1100),
  (5, 'WEA', 4, 'WESTERAU', 0x1143500, 130, 'H', 48.650000, 8.150000, 700),
  (6, 'ALP', 3, 'ALPENTOR', 0x1179000, 130, 'T', 46.950000, 11.550000, 2400),
  (7, 'DOF', 9, 'DONAUFELD', 0x1084500, 25, 'L', 48.880000, 12.280000, 1250),
  (8, 'RHN', 4, 'RHEINHANG', 0x1168500, 130, 'H', 50.050000, 8.850000, 450),
  (9, 'GRZ', 4, 'GRENZTAL', 0x1149500, 130, 'H', 47.600000, 12.900000, 2900),
  (10, 'HM', 5, 'HOMEFIELD', 0x3580000, 25, 'L', 48.000000, 11.080000, 1620),
  (11, 'NB', 7, 'NORDBERG', 0x4010000, 50, 'B', 49.400000, 11.450000, 1150),
  (12, 'KLO', 5, 'KLOSTER', 0x3725000, 25, NULL, 47.700000, 10.600000, 2000);

INSERT INTO Waypoints (ID, Ident, Collocated, Name, Latitude, Longtitude) VALUES
  (1, 'KOVAL', 0, 'KOVAL', 48.200000, 10.500000),
  (2, 'MIRSA', 0, 'MIRSA', 48.450000, 11.200000),
  (3, 'TEBLO', 0, 'TEBLO', 47.800000, 11.600000),
  (4, 'URNIK', 0, 'URNIK', 48.000000, 11.498000),
  (5, 'FAXEL', 0, 'FAXEL', 48.000000, 11.199000),
  (6, 'DOLIB', 0, 'DOLIB', 48.000000, 10.700000),
  (7, 'RUPAS', 0, 'RUPAS', 48.300000, 10.200000),
  (8, 'GEMKO', 0, 'GEMKO', 48.900000, 10.900000),
  (9, 'LUTAR', 0, 'LUTAR', 49.200000, 11.100000),
  (10, 'SAVIN', 0, 'SAVIN', 47.500000, 10.400000),
  (11, 'PELOR', 0, 'PELOR', 47.600000, 11.900000),
  (12, 'BIRMA', 0, 'BIRMA', 48.600000, 12.000000),
  (13, 'ONTEK', 0, 'ONTEK', 48.200000, 12.800000),
  (14, 'ZELIN', 0, 'ZELIN', 49.000000, 12.900000),
  (15, 'HALMA', 0, 'HALMA', 47.900000, 9.500000),
  (16, 'VIPRO', 0, 'VIPRO', 48.800000, 9.300000),
  (17, 'NEBRA', 0, 'NEBRA', 49.400920, 11.516310),
  (18, 'OKUVA', 0, 'OKUVA', 49.389340, 11.617210),
  -- On airway Y85 at the HMV VOR: LIST finds the airways of the VOR here.
  (19, 'HMV', 0, 'HOMEFIELD', 48.050000, 11.100000),
  -- One ident for two waypoints, far apart: a search for it offers both,
  -- the nearer first.
  (20, 'ODMAR', 0, 'ODMAR', 48.380000, 10.820000),
  (21, 'ODMAR', 0, 'ODMAR', 47.350000, 12.550000);

-- Procedures. "Proc" is 1 for an arrival (STAR), 2 for a departure (SID), 3
-- for an approach. A leg's "Transition" names the transition it belongs to
-- (an en-route transition, "RW" and a runway, or an approach transition);
-- NULL or 'ALL' for the legs every transition flies. Legs are read in ID
-- order: a SID's common legs come before its en-route transitions, a STAR's
-- and an approach's transitions before their common legs. Approach legs up to
-- the runway have type 73 (the letter 'I' of an ILS approach), approach
-- transition legs 65. Courses are magnetic.
INSERT INTO Terminals (ID, AirportID, Proc, ICAO, Name, FullName, Rwy, RwyID) VALUES
  (1, 1, 2, 'XKHM', 'DOLIB1W', 'DOLIB ONE WHISKEY', '27', 2),
  (2, 1, 3, 'XKHM', 'I27', 'ILS RWY 27', '27', 2),
  (3, 1, 2, 'XKHM', 'KOVA1W', 'KOVAL ONE WHISKEY', '27', 2),
  (4, 1, 2, 'XKHM', 'RUPA1X', 'RUPAS ONE XRAY', NULL, NULL),
  (5, 1, 1, 'XKHM', 'URNI1A', 'URNIK ONE ALPHA', NULL, NULL),
  (6, 2, 1, 'XKNB', 'LUTA1N', 'LUTAR ONE NOVEMBER', NULL, NULL),
  (7, 2, 3, 'XKNB', 'I28', 'ILS RWY 28', '28', 4);

INSERT INTO TerminalLegs (ID, TerminalID, Type, Transition, TrackCode, WptID, WptLat, WptLon, TurnDir, NavID, NavLat,
                          NavLon, NavBear, NavDist, Course, Distance, Alt, Fix, CenterID, CenterLat, CenterLon) VALUES
  -- DOLIB1W
  (1, 1, 0, NULL, 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 270.0, 0.0, '2200A', NULL, NULL, NULL, NULL),
  (2, 1, 1, NULL, 'DF', 6, 48.000000, 10.700000, 'L', NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '5000A', 'DOLIB', NULL, NULL, NULL),
  -- KOVA1W: runway 27, en-route transitions KOVAL and RUPAS
  (3, 3, 0, NULL, 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 265.0, 0.0, '2000A', NULL, NULL, NULL, NULL),
  (4, 3, 1, NULL, 'DF', 6, 48.000000, 10.700000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '5000A', 'DOLIB', NULL, NULL, NULL),
  (5, 3, 1, 'KOVAL', 'TF', 1, 48.200000, 10.500000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '6000A', 'KOVAL', NULL, NULL, NULL),
  (6, 3, 1, 'RUPAS', 'TF', 7, 48.300000, 10.200000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '6000A', 'RUPAS', NULL, NULL, NULL),
  -- RUPA1X: no runway of its own, runway transitions RW09 and RW27
  (7, 4, 0, 'RW09', 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 85.0, 0.0, '2200A', NULL, NULL, NULL, NULL),
  (8, 4, 0, 'RW27', 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 265.0, 0.0, '2200A', NULL, NULL, NULL, NULL),
  (9, 4, 1, NULL, 'DF', 7, 48.300000, 10.200000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '6000A', 'RUPAS', NULL, NULL, NULL),
  -- URNI1A: transitions MIRSA and TEBLO, ending at URNIK
  (10, 5, 1, 'MIRSA', 'IF', 2, 48.450000, 11.200000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '9000A', 'MIRSA', NULL, NULL, NULL),
  (11, 5, 1, 'TEBLO', 'IF', 3, 47.800000, 11.600000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '9000A', 'TEBLO', NULL, NULL, NULL),
  (12, 5, 1, NULL, 'TF', 4, 48.000000, 11.498000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '5000A', 'URNIK', NULL, NULL, NULL),
  -- I27: approach transitions URNIK and HMV, missed approach to DOLIB
  (13, 2, 65, 'URNIK', 'IF', 4, 48.000000, 11.498000, NULL, 1, 48.050000, 11.100000, 0.0, 0.0, 0.0, 0.0, '5000A', 'URNIK', NULL, NULL, NULL),
  (14, 2, 65, 'HMV', 'IF', NULL, NULL, NULL, NULL, 1, 48.050000, 11.100000, 0.0, 0.0, 0.0, 0.0, '5000A', 'HMV', NULL, NULL, NULL),
  (15, 2, 73, NULL, 'IF', 4, 48.000000, 11.498000, NULL, 1, 48.050000, 11.100000, 0.0, 0.0, 0.0, 0.0, '5000A', 'URNIK', NULL, NULL, NULL),
  (16, 2, 73, NULL, 'TF', 5, 48.000000, 11.199000, NULL, 1, 48.050000, 11.100000, 0.0, 0.0, 265.0, 6.0, '4000', 'FAXEL', NULL, NULL, NULL),
  (17, 2, 73, NULL, 'TF', NULL, 48.000000, 11.013344, NULL, 1, 48.050000, 11.100000, 0.0, 0.0, 265.0, 4.0, 'MAP', 'RW27', NULL, NULL, NULL),
  (18, 2, 0, NULL, 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 265.0, 0.0, '3000A', NULL, NULL, NULL, NULL),
  (19, 2, 1, NULL, 'DF', 6, 48.000000, 10.700000, 'R', 1, 48.050000, 11.100000, 0.0, 0.0, 0.0, 0.0, '5000', 'DOLIB', NULL, NULL, NULL),
  -- LUTA1N
  (20, 6, 1, NULL, 'IF', 9, 49.200000, 11.100000, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '8000A', 'LUTAR', NULL, NULL, NULL),
  (21, 6, 1, NULL, 'TF', 18, 49.389340, 11.617210, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0.0, '5000A', 'OKUVA', NULL, NULL, NULL),
  -- I28: missed approach to the NBG VOR
  (22, 7, 73, NULL, 'IF', 18, 49.389340, 11.617210, NULL, 2, 49.450000, 11.400000, 0.0, 0.0, 0.0, 0.0, '4000A', 'OKUVA', NULL, NULL, NULL),
  (23, 7, 73, NULL, 'TF', 17, 49.400920, 11.516310, NULL, 2, 49.450000, 11.400000, 0.0, 0.0, 275.0, 4.0, '3000', 'NEBRA', NULL, NULL, NULL),
  (24, 7, 73, NULL, 'TF', NULL, 49.418283, 11.364973, NULL, 2, 49.450000, 11.400000, 0.0, 0.0, 275.0, 6.0, 'MAP', 'RW28', NULL, NULL, NULL),
  (25, 7, 0, NULL, 'CA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 275.0, 0.0, '3000A', NULL, NULL, NULL, NULL),
  (26, 7, 1, NULL, 'DF', NULL, NULL, NULL, 'R', 2, 49.450000, 11.400000, 0.0, 0.0, 0.0, 0.0, '4000', 'NBG', NULL, NULL, NULL);

-- Column 2 is the fly-over flag.
INSERT INTO TerminalLegsEx (ID, IsFlyOver, SpeedLimit) VALUES
  (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0), (5, 0, 0), (6, 0, 0), (7, 0, 0), (8, 0, 0), (9, 0, 0), (10, 0, 0),
  (11, 0, 0), (12, 0, 210), (13, 0, 0), (14, 0, 0), (15, 0, 0), (16, 0, 210), (17, 1, 0), (18, 0, 0), (19, 0, 0),
  (20, 0, 0), (21, 0, 210), (22, 0, 0), (23, 0, 210), (24, 1, 0), (25, 0, 0), (26, 0, 0);

-- K17 runs HALMA, KOVAL, MIRSA, BIRMA, ONTEK; Q23 GEMKO, LUTAR, ZELIN; Y85
-- crosses K17 at MIRSA: TEBLO, HMV, MIRSA, LUTAR, its last segment stored
-- the other way round.
INSERT INTO Airways (ID, Ident) VALUES (1, 'K17'), (2, 'Q23'), (3, 'Y85');
INSERT INTO AirwayLegs (ID, AirwayID, Level, Waypoint1ID, Waypoint2ID, IsStart, IsEnd) VALUES
  (1, 1, 'B', 15, 1, 1, 0),
  (2, 1, 'B', 1, 2, 0, 0),
  (3, 1, 'B', 2, 12, 0, 0),
  (4, 1, 'B', 12, 13, 0, 1),
  (5, 2, 'B', 8, 9, 1, 0),
  (6, 2, 'B', 9, 14, 0, 1),
  (7, 3, 'B', 3, 19, 1, 0),
  (8, 3, 'B', 19, 2, 0, 0),
  (9, 3, 'B', 9, 2, 0, 1);
