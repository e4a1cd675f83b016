-- Navigation database tables. The module reads rows with "SELECT *", so the
-- column order is part of the format: columns keep their positions.
-- Latitudes and longitudes are degrees; frequencies are stored as integers
-- whose hexadecimal digits spell the frequency (0x1141000 is 114.10 MHz,
-- 0x3580000 is 358.0 kHz).

CREATE TABLE config (val TEXT);

CREATE TABLE Navaids (
  ID INTEGER PRIMARY KEY, Ident TEXT, Type INTEGER, Name TEXT, Freq INTEGER,
  Range INTEGER, Class TEXT, Latitude REAL, Longitude REAL, Elevation INTEGER);

CREATE TABLE Airports (
  ID INTEGER PRIMARY KEY, Name TEXT, ICAO TEXT, Region TEXT,
  Latitude REAL, Longitude REAL, Elevation INTEGER);

CREATE TABLE Runways (
  ID INTEGER PRIMARY KEY, AirportID INTEGER, Ident TEXT, TrueHeading REAL, Length INTEGER,
  Width INTEGER, Surface TEXT, Latitude REAL, Longitude REAL, Elevation INTEGER);

CREATE TABLE ILSes (
  ID INTEGER PRIMARY KEY, RunwayID INTEGER, Freq INTEGER, GsAngle REAL, Latitude REAL, Longitude REAL,
  Category INTEGER, Ident TEXT, LocCourse REAL, CrossingHeight INTEGER, HasDme INTEGER, Elevation INTEGER,
  GsLatitude REAL, GsLongitude REAL, DmeLatitude REAL, DmeLongitude REAL);

CREATE TABLE Waypoints (
  ID INTEGER PRIMARY KEY, Ident TEXT, Collocated INTEGER, Name TEXT, Latitude REAL, Longtitude REAL);

-- Proc: 1 arrival (STAR), 2 departure (SID), 3 approach.
CREATE TABLE Terminals (
  ID INTEGER PRIMARY KEY, AirportID INTEGER, Proc INTEGER, ICAO TEXT, Name TEXT, FullName TEXT,
  Rwy TEXT, RwyID INTEGER);

-- Transition: the transition a leg belongs to, NULL or 'ALL' for every one;
-- Fix: the fix's ident as the source gives it (not read).
CREATE TABLE TerminalLegs (
  ID INTEGER PRIMARY KEY, TerminalID INTEGER, Type INTEGER, Transition TEXT, TrackCode TEXT, WptID INTEGER,
  WptLat REAL, WptLon REAL, TurnDir TEXT, NavID INTEGER, NavLat REAL, NavLon REAL, NavBear REAL,
  NavDist REAL, Course REAL, Distance REAL, Alt TEXT, Fix TEXT, CenterID INTEGER,
  CenterLat REAL, CenterLon REAL);

-- The procedure pages look airports up by code, procedures by airport, legs
-- by procedure and an ILS by its runway.
CREATE INDEX AirportsByIcao ON Airports (ICAO);
CREATE INDEX TerminalsByAirport ON Terminals (ICAO);
CREATE INDEX TerminalLegsByTerminal ON TerminalLegs (TerminalID);
CREATE INDEX IlsesByRunway ON ILSes (RunwayID);

CREATE TABLE TerminalLegsEx (ID INTEGER PRIMARY KEY, IsFlyOver INTEGER, SpeedLimit INTEGER);

CREATE TABLE Airways (ID INTEGER PRIMARY KEY, Ident TEXT);

CREATE TABLE AirwayLegs (
  ID INTEGER PRIMARY KEY, AirwayID INTEGER, Level TEXT, Waypoint1ID INTEGER, Waypoint2ID INTEGER,
  IsStart INTEGER, IsEnd INTEGER);

-- LIST looks the airways of a waypoint up by either end of their segments,
-- AIRWAYS an airway's segments by the airway.
CREATE INDEX AirwayLegsByAirway ON AirwayLegs (AirwayID);
CREATE INDEX AirwayLegsByWaypoint1 ON AirwayLegs (Waypoint1ID);
CREATE INDEX AirwayLegsByWaypoint2 ON AirwayLegs (Waypoint2ID);
