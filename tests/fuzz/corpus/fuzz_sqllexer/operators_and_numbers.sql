select .5, 1.25e3, 10., n#1, a$b, :p1, :1, ::x, x:=:y from dual
-- until the end of the line 'not a string'
where a<>b and c!=d and e<=f and g>=h and i||j