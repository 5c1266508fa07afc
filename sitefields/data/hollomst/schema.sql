-- Code master of the construction records system: the tables the code list
-- readers open by name, with the code columns first and the name last.
-- Tables with the suffix 50 hold the lists of records made under data
-- version 5.0.
CREATE TABLE DaiBunrui (DaiCode VARCHAR(1), DaiName VARCHAR(80));
CREATE TABLE ChuBunrui (DaiCode VARCHAR(1), ChuCode VARCHAR(2), ChuName VARCHAR(80));
CREATE TABLE SyoBunrui (DaiCode VARCHAR(1), ChuCode VARCHAR(2), SyoCode VARCHAR(2), SyoName VARCHAR(80));
CREATE TABLE SaiBunrui (DaiCode VARCHAR(1), ChuCode VARCHAR(2), SyoCode VARCHAR(2), SaiCode VARCHAR(3), SaiName VARCHAR(80));
CREATE TABLE DaiBunrui50 (DaiCode VARCHAR(1), DaiName VARCHAR(80));
CREATE TABLE ChuBunrui50 (DaiCode VARCHAR(1), ChuCode VARCHAR(2), ChuName VARCHAR(80));
CREATE TABLE SyoBunrui50 (DaiCode VARCHAR(1), ChuCode VARCHAR(2), SyoCode VARCHAR(2), SyoName VARCHAR(80));
CREATE TABLE SaiBunrui50 (DaiCode VARCHAR(1), ChuCode VARCHAR(2), SyoCode VARCHAR(2), SaiCode VARCHAR(3), SaiName VARCHAR(80));
CREATE TABLE Kousyu (KouCode VARCHAR(10), KouName VARCHAR(80));
CREATE TABLE KohoKeishiki (KouCode VARCHAR(10), KeiCode VARCHAR(10), KeiName VARCHAR(80));
CREATE TABLE Sekou (KenCode VARCHAR(2), CityCode VARCHAR(3), Name VARCHAR(80));
CREATE TABLE Sekou50 (KenCode VARCHAR(2), CityCode VARCHAR(3), Name VARCHAR(80));
CREATE TABLE Harbo (KenCode VARCHAR(2), RivCode VARCHAR(10), Name VARCHAR(80));
CREATE TABLE KojiSyurui (Code VARCHAR(10), Name VARCHAR(80));
CREATE TABLE KojiBunya (Code VARCHAR(10), Name VARCHAR(80));
