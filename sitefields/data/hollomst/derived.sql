-- Tables filled from others once the CSV tables are in: records of data
-- version 5.0 name places by the same local-government codes.
INSERT INTO Sekou50 SELECT * FROM Sekou;
